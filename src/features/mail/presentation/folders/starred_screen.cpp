#include "features/mail/presentation/folders/starred_screen.h"

#include "core/theme/theme_widgets.h"
#include "features/mail/presentation/message_list/message_list_panel.h"
#include "features/mail/presentation/reader/page_stack.h"

#include <QVBoxLayout>

namespace ostrel {

StarredScreen::StarredScreen(InboxContext context, QWidget* parent)
    : QWidget(parent)
    , m_context(std::move(context))
    , m_list(new MessageListPanel(m_context, false))
    , m_fetch([this] { return m_context.queries->starredFor(); },
              [this](const QList<StoredMessage>& messages) {
                  m_list->showResults(messages, QStringLiteral("Nothing starred yet. Right-click a message to star it."),
                                      false);
              })
{
    auto* base = new QWidget;
    auto* column = new QVBoxLayout(base);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(pageTitleBar(QStringLiteral("Starred")));
    column->addWidget(m_list, 1);
    m_pages = new PageStack(base);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_pages);

    m_list->showNothing();
    connect(m_list, &MessageListPanel::openRequested, this,
            [this](const StoredMessage& message) { m_pages->pushReader(m_context, message); });
    m_context.mail->state().watch(this, [this](const MailState&) { m_fetch.refresh(); });
    m_fetch.refresh();
}

} // namespace ostrel
