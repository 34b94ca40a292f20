#pragma once

#include "core/async/task_scope.h"
#include "features/mail/presentation/folders/folder_list_view.h"
#include "features/mail/presentation/screen_logic/inbox_context.h"
#include "features/mail/presentation/screen_logic/message_fetch.h"

#include <QWidget>

class QLabel;
class QStackedWidget;

namespace ostrel {

class PageStack;

// Which folder a folder page lists, under what title, and what its rows' button does.
struct FolderPage {
    QString title;
    QString folder;
    FolderListView::RowAction rowAction = FolderListView::RowAction::none;
};

// The messages of one folder of all accounts, newest first, fetched again
// whenever the mail state changes. A row opens the full-page reader; its
// button wakes a snoozed message or restores it to the inbox.
class FolderScreen : public QWidget {
    Q_OBJECT
public:
    FolderScreen(InboxContext context, FolderPage page, QWidget* parent = nullptr);

    FolderListView* list() const { return m_list; }
    // "Nothing in <title> yet." once a fetch found nothing; hidden otherwise.
    QLabel* emptyLine() const { return m_emptyLine; }
    PageStack* pages() const { return m_pages; }

private:
    void showMessages(const QList<StoredMessage>& messages);
    void act(const StoredMessage& message);

    InboxContext m_context;
    FolderPage m_page;
    PageStack* m_pages;
    QStackedWidget* m_body;
    FolderListView* m_list;
    QLabel* m_emptyLine;
    MessageFetch m_fetch;
    TaskScope m_scope;
};

// The four folder pages of the window.
FolderPage snoozedPage();
FolderPage sentPage();
FolderPage archivePage();
FolderPage trashPage();

} // namespace ostrel
