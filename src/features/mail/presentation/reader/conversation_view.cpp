#include "features/mail/presentation/reader/conversation_view.h"

#include "core/theme/ostrel_theme.h"
#include "core/theme/plain_label.h"
#include "core/theme/progress_ring.h"
#include "core/theme/theme_widgets.h"
#include "features/mail/presentation/reader/reader_content.h"
#include "features/mail/presentation/reader/thread_section.h"
#include "features/mail/presentation/screen_logic/inbox_texts.h"

#include <QLabel>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace ostrel {

ConversationView::ConversationView(InboxContext context, StoredMessage message, ReaderActions actions,
                                   QWidget* parent)
    : QWidget(parent)
    , m_context(std::move(context))
    , m_message(std::move(message))
    , m_actions(std::move(actions))
    , m_stack(new QStackedWidget)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_stack);
    m_stack->addWidget(centredProgressRing(22));
    m_scope.start(load());
}

ConversationView::~ConversationView()
{
    m_scope.dispose();
}

bool ConversationView::isLoaded() const
{
    return m_stack->count() > 1;
}

QList<ThreadSection*> ConversationView::sections() const
{
    return findChildren<ThreadSection*>();
}

QCoro::Task<void> ConversationView::load()
{
    const auto messages = co_await m_scope.within(m_context.queries->threadFor(m_message));
    QWidget* shown = messages.size() > 1 ? conversationOf(messages)
                                         : new ReaderContent(m_context, m_message, m_actions);
    m_stack->addWidget(shown);
    m_stack->setCurrentWidget(shown);
}

QWidget* ConversationView::conversationOf(const QList<StoredMessage>& messages)
{
    const StoredMessage& newest = messages.last();
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(28, 14, 28, 0);
    layout->setSpacing(12);
    layout->addWidget(readerActionBar(m_actions, newest, m_message, QStringLiteral("Archive latest"),
                                      QStringLiteral("Delete latest")));

    auto* heading = new QHBoxLayout;
    auto* subject = new PlainLabel(subjectText(newest.subject));
    subject->setWordWrap(true);
    subject->setFont(OstrelTheme::font(20, QFont::DemiBold, -0.2));
    heading->addWidget(subject, 1);
    auto* count = new PlainLabel(QStringLiteral("%1 messages").arg(messages.size()));
    count->setFont(OstrelTheme::font(12.5));
    count->setStyleSheet(QStringLiteral("color: %1;").arg(currentTheme().muted.name()));
    heading->addWidget(count, 0, Qt::AlignTop);
    layout->addLayout(heading);
    layout->addWidget(dividerLine());

    auto* list = new QWidget;
    auto* sections = new QVBoxLayout(list);
    sections->setContentsMargins(0, 0, 8, 16);
    sections->setSpacing(0);
    for (qsizetype i = 0; i < messages.size(); ++i) {
        if (i > 0) {
            sections->addWidget(dividerLine());
        }
        sections->addWidget(new ThreadSection(m_context, messages[i], i == messages.size() - 1));
    }
    sections->addStretch();
    auto* scroll = new QScrollArea;
    scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    scroll->viewport()->setAutoFillBackground(false);
    scroll->setWidget(list);
    // setWidget() turns the background on; the sections sit on the page.
    list->setAutoFillBackground(false);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    layout->addWidget(scroll, 1);
    return page;
}

} // namespace ostrel
