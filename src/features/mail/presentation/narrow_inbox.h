#pragma once

#include "core/async/task_scope.h"
#include "features/mail/presentation/inbox_context.h"
#include "features/mail/presentation/mail_state.h"
#include "features/mail/presentation/reader_page.h"

#include <QPointer>
#include <QWidget>

class QLineEdit;
class QPushButton;
class QStackedWidget;
class QToolButton;

namespace ostrel {

class ElidedLabel;
class MessageListPanel;

// The inbox below 720 pixels: a title bar with search and sync, the list,
// and a floating compose button. A tapped row opens its reader page on top.
class NarrowInbox : public QWidget {
public:
    explicit NarrowInbox(InboxContext context, QWidget* parent = nullptr);
    ~NarrowInbox() override;

    void showState(const MailState& state);

    ElidedLabel* title() const { return m_title; }
    QToolButton* syncButton() const { return m_sync; }
    MessageListPanel* list() const { return m_list; }
    ReaderPage* readerPage() const { return m_reader; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* makeTitleBar();
    void openReader(const StoredMessage& message);
    void closeReader();
    void placeComposeButton();

    InboxContext m_context;
    MailState m_state;
    QStackedWidget* m_pages;
    QWidget* m_listPage;
    ElidedLabel* m_title = nullptr;
    QLineEdit* m_search = nullptr;
    QToolButton* m_sync = nullptr;
    QStackedWidget* m_syncFace = nullptr;
    MessageListPanel* m_list;
    QPushButton* m_compose = nullptr;
    QPointer<ReaderPage> m_reader;
    TaskScope m_scope;
};

} // namespace ostrel
