#include "features/mail/presentation/inbox/desktop_inbox.h"

#include "core/theme/theme_widgets.h"
#include "features/mail/presentation/inbox/list_panel_header.h"
#include "features/mail/presentation/inbox/top_bar.h"
#include "features/mail/presentation/message_list/message_list_panel.h"
#include "features/mail/presentation/reader/reading_pane.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QShortcut>
#include <QVBoxLayout>

namespace ostrel {

DesktopInbox::DesktopInbox(InboxContext context, QWidget* parent)
    : QWidget(parent)
    , m_context(std::move(context))
    , m_topBar(new TopBar)
    , m_header(new ListPanelHeader)
    , m_list(new MessageListPanel(m_context, true))
    , m_readingPane(new ReadingPane(m_context))
{
    setFocusPolicy(Qt::StrongFocus);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_topBar);
    layout->addWidget(dividerLine());
    auto* columns = new QHBoxLayout;
    columns->setSpacing(0);
    auto* listColumn = new QWidget;
    listColumn->setFixedWidth(kListWidth);
    auto* listLayout = new QVBoxLayout(listColumn);
    listLayout->setContentsMargins(0, 0, 0, 0);
    listLayout->setSpacing(0);
    listLayout->addWidget(m_header);
    listLayout->addWidget(m_list, 1);
    columns->addWidget(listColumn);
    columns->addWidget(dividerLine(Qt::Vertical));
    columns->addWidget(m_readingPane, 1);
    layout->addLayout(columns, 1);

    // The search text outlives the inbox; the field shows what is still searched for.
    m_topBar->searchField()->setText(m_context.searchQuery->value());
    connect(m_topBar, &TopBar::searchChanged, this,
            [this](const QString& text) { m_context.searchQuery->publish(text); });
    connect(m_topBar, &TopBar::syncRequested, this, [this] { m_scope.start(m_context.mail->sync()); });
    connect(m_topBar, &TopBar::navigate, this, [this](const QString& path) { m_context.navigate(path); });
    connect(m_header, &ListPanelHeader::markAllReadRequested, this,
            [this] { m_scope.start(m_context.mail->markAllRead()); });
    m_context.searchQuery->watch(this, [this](const QString& query) { m_list->showMessages(m_state, query); });
    addShortcuts();
}

DesktopInbox::~DesktopInbox()
{
    m_scope.dispose();
}

void DesktopInbox::showState(const MailState& state)
{
    m_state = state;
    const QString address = state.accounts.isEmpty() ? QString() : state.accounts.first();
    m_topBar->setState(state.syncing, state.unreadCount, address, QString());
    m_header->setUnreadCount(state.unreadCount);
    m_list->showMessages(state, m_context.searchQuery->value());
    m_readingPane->showState(state);
}

void DesktopInbox::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    setFocus();
}

void DesktopInbox::addShortcuts()
{
    auto add = [this](const QKeySequence& key, auto action) {
        auto* shortcut = new QShortcut(key, this);
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        connect(shortcut, &QShortcut::activated, this, action);
    };
    if (m_context.canCompose()) {
        for (const auto modifier : {Qt::CTRL, Qt::META}) {
            add(QKeySequence(modifier | Qt::Key_N), [this] { m_context.openComposer(std::nullopt); });
        }
    }
    for (const MessageCommand command : allMessageCommands()) {
        const QStringList keys = lookOf(command, StoredMessage()).keys;
        if (keys.isEmpty() || !m_list->commands().isOffered(command)) {
            continue;
        }
        add(QKeySequence::fromString(keys.join(QLatin1Char('+'))), [this, command] {
            if (const auto selected = m_context.selection->value()) {
                m_list->commands().run(command, *selected);
            }
        });
    }
}

} // namespace ostrel
