#pragma once

#include "core/async/task_scope.h"
#include "features/mail/presentation/engine/mail_state.h"
#include "features/mail/presentation/screen_logic/inbox_context.h"

#include <QWidget>

namespace ostrel {

class ListPanelHeader;
class MessageListPanel;
class ReadingPane;
class TopBar;

// The inbox at 720 pixels and wider: the top bar across, the list panel
// (384 pixels) on the left, the reading pane on the right, and the keyboard
// shortcuts, which act on the selected message.
class DesktopInbox : public QWidget {
public:
    static constexpr int kListWidth = 384;

    explicit DesktopInbox(InboxContext context, QWidget* parent = nullptr);
    ~DesktopInbox() override;

    void showState(const MailState& state);

    TopBar* topBar() const { return m_topBar; }
    ListPanelHeader* header() const { return m_header; }
    MessageListPanel* list() const { return m_list; }
    ReadingPane* readingPane() const { return m_readingPane; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    // The shortcuts of the message commands act on the selected message.
    void addShortcuts();

    InboxContext m_context;
    MailState m_state;
    TopBar* m_topBar;
    ListPanelHeader* m_header;
    MessageListPanel* m_list;
    ReadingPane* m_readingPane;
    TaskScope m_scope;
};

} // namespace ostrel
