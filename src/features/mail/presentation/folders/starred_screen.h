#pragma once

#include "features/mail/presentation/screen_logic/inbox_context.h"
#include "features/mail/presentation/screen_logic/message_fetch.h"

#include <QWidget>

namespace ostrel {

class MessageListPanel;
class PageStack;

// "Starred": the starred messages of all accounts as inbox rows (context
// menu and swipes included), fetched again whenever the mail state changes.
// A row opens the full-page reader.
class StarredScreen : public QWidget {
    Q_OBJECT
public:
    explicit StarredScreen(InboxContext context, QWidget* parent = nullptr);

    MessageListPanel* list() const { return m_list; }
    PageStack* pages() const { return m_pages; }

private:
    InboxContext m_context;
    PageStack* m_pages;
    MessageListPanel* m_list;
    MessageFetch m_fetch;
};

} // namespace ostrel
