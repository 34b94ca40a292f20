#include "features/mail/presentation/message_list/message_list_panel.h"

#include "core/theme/ostrel_menu.h"
#include "core/theme/ostrel_theme.h"
#include "core/theme/progress_ring.h"
#include "core/theme/theme_widgets.h"
#include "features/mail/domain/thread_grouping.h"
#include "features/mail/presentation/message_list/message_list_view.h"
#include "features/mail/presentation/message_list/message_row_delegate.h"
#include "features/mail/presentation/message_list/row_menu.h"
#include "features/mail/presentation/screen_logic/inbox_texts.h"
#include "features/mail/presentation/screen_logic/message_list_model.h"

#include <QLabel>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace ostrel {

MessageListPanel::MessageListPanel(InboxContext context, bool desktop, QWidget* parent)
    : QWidget(parent)
    , m_context(std::move(context))
    , m_desktop(desktop)
    , m_stack(new QStackedWidget)
    , m_view(new MessageListView(desktop))
    , m_line(mutedLine())
    , m_commands(m_context, this,
          MessageCommandRunner::Hooks{
              .open = [this](const StoredMessage& message) { tap(message); },
              .isShown = [this](const StoredMessage& message) { return isShown(message); },
          })
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_stack);
    m_stack->addWidget(m_view);
    m_stack->addWidget(centredProgressRing(22));
    m_stack->addWidget(centredIn(m_line));

    connect(m_view, &MessageListView::rowClicked, this, &MessageListPanel::tap);
    connect(m_view, &MessageListView::loadMoreClicked, this, [this] { m_scope.start(m_context.mail->loadMore()); });
    connect(m_view, &MessageListView::swiped, this, [this](const StoredMessage& message, bool towardsEnd) {
        m_commands.run(towardsEnd ? MessageCommand::archive : MessageCommand::remove, message);
    });
    connect(m_view, &MessageListView::menuRequested, this,
            [this](const StoredMessage& message, QPoint at) { m_scope.start(showMenu(message, at)); });
    m_context.selection->watch(this, [this](const auto& selection) { showSelection(selection); });
    showSelection(m_context.selection->value());
}

MessageListPanel::~MessageListPanel()
{
    m_scope.dispose();
}

void MessageListPanel::showMessages(const MailState& state, const QString& searchQuery)
{
    const QDateTime now = m_context.clock->now();
    m_view->rowDelegate()->setNow(now);
    const QString query = searchQuery.trimmed();
    if (!query.isEmpty()) {
        // Every change of the state searches again; only the latest search shows.
        showWaiting();
        m_scope.start(search(query, m_searches.next()));
        return;
    }
    m_searches.dropAll();
    const auto threads = groupIntoThreads(state.inbox());
    if (!threads.isEmpty() || state.syncing) {
        m_view->listModel()->showConversations(threads, now, state.hasMore);
        setContent(Content::list);
    } else {
        m_line->setText(inboxZeroLine(static_cast<int>(state.screening().size())));
        setContent(Content::line);
    }
}

QCoro::Task<void> MessageListPanel::search(QString query, int ticket)
{
    const auto results = co_await m_scope.within(m_context.queries->search(query));
    if (m_searches.isLatest(ticket)) {
        showResults(results, QStringLiteral("Nothing matches \"%1\".").arg(query), true);
    }
}

void MessageListPanel::showResults(const QList<StoredMessage>& messages, const QString& emptyLine, bool dividers)
{
    if (messages.isEmpty()) {
        m_line->setText(emptyLine);
        setContent(Content::line);
        return;
    }
    m_view->rowDelegate()->setNow(m_context.clock->now());
    m_view->listModel()->showSearchResults(messages, dividers);
    setContent(Content::list);
}

void MessageListPanel::showWaiting()
{
    setContent(Content::waiting);
}

void MessageListPanel::showNothing()
{
    m_view->listModel()->showSearchResults({}, false);
    setContent(Content::list);
}

void MessageListPanel::setContent(Content content)
{
    m_content = content;
    m_stack->setCurrentIndex(static_cast<int>(content));
}

void MessageListPanel::showSelection(const std::optional<StoredMessage>& selection)
{
    m_view->rowDelegate()->setSelectedKey(selection ? selection->key() : QString());
    m_view->viewport()->update();
}

void MessageListPanel::tap(const StoredMessage& message)
{
    if (m_desktop) {
        m_context.selection->publish(message);
    } else {
        Q_EMIT openRequested(message);
    }
}

bool MessageListPanel::isShown(const StoredMessage& message) const
{
    return m_content == Content::list && m_view->listModel()->rowOf(message.key()) >= 0;
}

QCoro::Task<void> MessageListPanel::showMenu(StoredMessage message, QPoint globalPosition)
{
    auto entries = rowMenuEntries(message, m_context.canCompose());
    const auto choice = co_await m_scope.within(showOstrelContextMenu(this, globalPosition, std::move(entries)));
    const auto command = choice ? commandWithId(*choice) : std::nullopt;
    if (command && isShown(message)) {
        m_commands.run(*command, message);
    }
}

} // namespace ostrel
