#pragma once

#include "core/async/task_scope.h"
#include "features/mail/presentation/engine/mail_state.h"
#include "features/mail/presentation/screen_logic/inbox_context.h"

#include <QWidget>

class QPushButton;
class QStackedWidget;
class QToolButton;

namespace ostrel {

class ElidedLabel;
class MessageListPanel;
class PageStack;
class ReaderPage;
class SearchPage;

// The inbox below 720 pixels: a title bar with search and sync, the list,
// and a floating compose button. A tapped row pushes its reader page; the
// search button pushes the search page.
class NarrowInbox : public QWidget {
public:
    explicit NarrowInbox(InboxContext context, QWidget* parent = nullptr);
    ~NarrowInbox() override;

    void showState(const MailState& state);

    ElidedLabel* title() const { return m_title; }
    QToolButton* syncButton() const { return m_sync; }
    MessageListPanel* list() const { return m_list; }
    PageStack* pages() const { return m_pages; }
    // The page on top of the list, when it is one of these; none otherwise.
    ReaderPage* readerPage() const;
    SearchPage* searchPage() const;

    ReaderPage* openReader(const StoredMessage& message);
    SearchPage* openSearch();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* makeTitleBar();
    void placeComposeButton();

    InboxContext m_context;
    MailState m_state;
    QWidget* m_listPage;
    PageStack* m_pages;
    ElidedLabel* m_title = nullptr;
    QToolButton* m_sync = nullptr;
    QStackedWidget* m_syncFace = nullptr;
    MessageListPanel* m_list;
    QPushButton* m_compose = nullptr;
    TaskScope m_scope;
};

} // namespace ostrel
