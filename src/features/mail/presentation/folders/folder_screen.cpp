#include "features/mail/presentation/folders/folder_screen.h"

#include "core/theme/theme_widgets.h"
#include "features/mail/domain/mail_vocabulary.h"
#include "features/mail/presentation/reader/page_stack.h"

#include <QLabel>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace ostrel {

FolderScreen::FolderScreen(InboxContext context, FolderPage page, QWidget* parent)
    : QWidget(parent)
    , m_context(std::move(context))
    , m_page(std::move(page))
    , m_body(new QStackedWidget)
    , m_list(new FolderListView(m_page.rowAction))
    , m_emptyLine(mutedLine(QStringLiteral("Nothing in %1 yet.").arg(m_page.title)))
    , m_fetch([this] { return m_context.queries->folderFor(m_page.folder); },
              [this](const QList<StoredMessage>& messages) { showMessages(messages); })
{
    auto* base = new QWidget;
    auto* column = new QVBoxLayout(base);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(pageTitleBar(m_page.title));
    m_body->addWidget(m_list);
    m_body->addWidget(centredIn(m_emptyLine));
    column->addWidget(m_body, 1);
    m_pages = new PageStack(base);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_pages);

    connect(m_list, &FolderListView::rowClicked, this,
            [this](const StoredMessage& message) { m_pages->pushReader(m_context, message); });
    connect(m_list, &FolderListView::actionClicked, this, &FolderScreen::act);
    m_context.mail->state().watch(this, [this](const MailState&) { m_fetch.refresh(); });
    m_fetch.refresh();
}

void FolderScreen::showMessages(const QList<StoredMessage>& messages)
{
    m_list->showMessages(messages, m_context.clock->now());
    m_body->setCurrentIndex(messages.isEmpty() ? 1 : 0);
}

void FolderScreen::act(const StoredMessage& message)
{
    auto& mail = *m_context.mail;
    if (m_page.rowAction == FolderListView::RowAction::wake) {
        m_scope.start(mail.unsnooze(message));
    } else {
        m_scope.start(mail.restore(message, m_page.folder));
    }
}

FolderPage snoozedPage()
{
    return {QStringLiteral("Snoozed"), folders::snoozed, FolderListView::RowAction::wake};
}

FolderPage sentPage()
{
    return {QStringLiteral("Sent"), folders::sent, FolderListView::RowAction::none};
}

FolderPage archivePage()
{
    return {QStringLiteral("Archive"), folders::archive, FolderListView::RowAction::restore};
}

FolderPage trashPage()
{
    return {QStringLiteral("Trash"), folders::trash, FolderListView::RowAction::restore};
}

} // namespace ostrel
