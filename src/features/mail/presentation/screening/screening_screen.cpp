#include "features/mail/presentation/screening/screening_screen.h"

#include "core/async/start_detached.h"
#include "core/errors/error_text.h"
#include "core/theme/message_bar.h"
#include "core/theme/theme_widgets.h"
#include "features/mail/presentation/screening/domain_block_dialog.h"
#include "features/mail/presentation/screening/sender_card.h"
#include "features/screening/domain/screening_engine.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace ostrel {

namespace {

constexpr int kListMargin = 16;
constexpr int kCardGap = 10;
constexpr int kMaxCardWidth = 680;
constexpr int kNoticeMs = 5000;

const ScreeningEngine& screeningEngine()
{
    static const ScreeningEngine engine;
    return engine;
}

} // namespace

ScreeningScreen::ScreeningScreen(InboxContext context, QWidget* parent)
    : QWidget(parent)
    , m_context(std::move(context))
    , m_body(new QStackedWidget)
    , m_scroll(new QScrollArea)
    , m_emptyLine(mutedLine())
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(pageTitleBar(QStringLiteral("Screening")));
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    m_scroll->viewport()->setAutoFillBackground(false);
    m_body->addWidget(m_scroll);
    m_body->addWidget(centredIn(m_emptyLine));
    layout->addWidget(m_body, 1);

    m_context.mail->state().watch(this, [this](const MailState& state) { showState(state); });
    showState(m_context.mail->state().value());
}

QList<SenderCard*> ScreeningScreen::cards() const
{
    return m_cardColumn ? m_cardColumn->findChildren<SenderCard*>() : QList<SenderCard*>{};
}

void ScreeningScreen::showState(const MailState& state)
{
    const auto pending = state.screening();
    if (pending.isEmpty()) {
        m_emptyLine->setText(state.connected() ? QStringLiteral("No senders waiting for review.")
                                               : QStringLiteral("Connect an account to start screening new senders."));
        m_body->setCurrentIndex(1);
    } else {
        m_body->setCurrentIndex(0);
    }

    // The cards are made anew; the list keeps its place.
    const int scrolled = m_scroll->verticalScrollBar()->value();
    auto* page = new QWidget;
    auto* centre = new QHBoxLayout(page);
    centre->setContentsMargins(kListMargin, kListMargin, kListMargin, kListMargin);
    auto* column = new QWidget;
    column->setMaximumWidth(kMaxCardWidth);
    auto* cards = new QVBoxLayout(column);
    cards->setContentsMargins(0, 0, 0, 0);
    cards->setSpacing(kCardGap);
    for (const auto& message : pending) {
        cards->addWidget(makeCard(message));
    }
    cards->addStretch();
    centre->addWidget(column);
    delete m_scroll->takeWidget();
    m_scroll->setWidget(page);
    // setWidget() turns the background on; the cards sit on the page.
    page->setAutoFillBackground(false);
    m_cardColumn = column;
    m_scroll->verticalScrollBar()->setValue(scrolled);
}

SenderCard* ScreeningScreen::makeCard(const StoredMessage& message)
{
    auto* card = new SenderCard(message, screeningEngine().assessRisk(message.fromDisplay, message.fromAddress));
    auto run = [this, message](bool accept, bool wholeDomain) {
        m_scope.start(decide(message, accept, wholeDomain), [this](std::exception_ptr failure) {
            showMessageBar(this, QStringLiteral("Could not save the decision: %1").arg(errorText(failure)));
        });
    };
    connect(card, &SenderCard::acceptRequested, this, [run] { run(true, false); });
    connect(card, &SenderCard::blockRequested, this, [run] { run(false, false); });
    connect(card, &SenderCard::blockDomainRequested, this, [run] { run(false, true); });
    return card;
}

QCoro::Task<void> ScreeningScreen::decide(StoredMessage message, bool accept, bool wholeDomain)
{
    if (!accept && wholeDomain) {
        const QString domain = ScreeningEngine::domainOf(message.fromAddress);
        switch (screeningEngine().domainBlockGuard(domain)) {
        case DomainBlockGuard::refused:
            co_return;
        case DomainBlockGuard::requiresStrongWarning:
            if (!co_await m_scope.within(confirmDomainBlock(this, domain))) {
                co_return;
            }
            break;
        case DomainBlockGuard::allowed:
            break;
        }
    }
    const SenderRule rule = co_await m_scope.within(m_context.mail->decide(message, accept, wholeDomain));
    showDecisionNotice(message, rule);
}

void ScreeningScreen::showDecisionNotice(const StoredMessage& message, const SenderRule& rule)
{
    const QString verb = rule.action == SenderAction::accept ? QStringLiteral("Accepted") : QStringLiteral("Blocked");
    MessageBarAction undo{
        .label = QStringLiteral("Undo"),
        .run = [mail = m_context.mail, message, rule] { startDetached(nullptr, mail->undoDecision(message, rule)); },
    };
    showMessageBar(this, verb + QLatin1Char(' ') + rule.normalizedValue,
                   MessageBarOptions{.durationMs = kNoticeMs, .action = std::move(undo), .persist = true});
}

} // namespace ostrel
