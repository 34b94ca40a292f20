#include "features/mail/presentation/reader/quick_reply_bar.h"

#include "core/errors/ostrel_exception.h"
#include "core/theme/message_bar.h"
#include "core/theme/ostrel_icons.h"
#include "core/theme/ostrel_theme.h"
#include "core/theme/plain_label.h"
#include "core/theme/progress_ring.h"
#include "core/theme/theme_widgets.h"
#include "features/mail/presentation/engine/reply_seed_for.h"
#include "features/mail/presentation/reader/reader_content.h"
#include "features/mail/presentation/screen_logic/quick_reply_draft.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QStackedWidget>
#include <QTextBlock>
#include <QToolButton>

namespace ostrel {

namespace {

constexpr qreal kRadius = 12;

QString outcomeText(SendOutcome outcome)
{
    switch (outcome) {
    case SendOutcome::sent:
        return QStringLiteral("Reply sent.");
    case SendOutcome::queued:
        break;
    case SendOutcome::unconfirmed:
        // Sending again could deliver it twice; the outbox holds it for the user.
        return QStringLiteral("The reply may not have been sent. It waits in the Outbox.");
    case SendOutcome::notSent:
        return QStringLiteral("The server refused the reply. It waits in the Outbox with the reason.");
    }
    return QStringLiteral("Not sent yet. Saved to Outbox; it is tried again automatically.");
}

} // namespace

QuickReplyBar::QuickReplyBar(InboxContext context, StoredMessage message, QWidget* parent)
    : QWidget(parent)
    , m_context(std::move(context))
    , m_message(std::move(message))
    , m_field(new QPlainTextEdit)
    , m_sendFace(new QStackedWidget)
    , m_send(flatIconButton(QStringLiteral("send"), QStringLiteral("Send reply"), 17))
{
    const auto& theme = currentTheme();
    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(14, 8, 8, 8);
    outer->setSpacing(8);
    auto* icon = new PlainLabel;
    icon->setPixmap(ostrelPixmap(QStringLiteral("reply"), theme.muted, 16, devicePixelRatioF()));
    outer->addWidget(icon, 0, Qt::AlignVCenter);

    m_field->setPlaceholderText(QStringLiteral("Reply to %1…").arg(senderName(m_message)));
    m_field->setFrameShape(QFrame::NoFrame);
    m_field->setFont(OstrelTheme::font(13.5));
    m_field->setStyleSheet(QStringLiteral("QPlainTextEdit { background: transparent; border: none; }"));
    m_field->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_field->setTabChangesFocus(true);
    m_field->installEventFilter(this);
    connect(m_field, &QPlainTextEdit::textChanged, this, &QuickReplyBar::fitLines);
    outer->addWidget(m_field, 1);

    m_sendFace->addWidget(m_send);
    m_sendFace->addWidget(centredProgressRing(14));
    m_sendFace->setFixedSize(34, 34);
    outer->addWidget(m_sendFace, 0, Qt::AlignBottom);
    connect(m_send, &QToolButton::clicked, this, &QuickReplyBar::send);
    fitLines();
}

QuickReplyBar::~QuickReplyBar()
{
    m_scope.dispose();
}

void QuickReplyBar::send()
{
    const QString text = m_field->toPlainText().trimmed();
    if (text.isEmpty() || m_sending) {
        return;
    }
    m_scope.start(sendReply(text));
}

QCoro::Task<void> QuickReplyBar::sendReply(QString text)
{
    setSending(true);
    std::optional<SendOutcome> outcome;
    QString failure;
    try {
        const auto seed = co_await m_scope.within(replySeedFor(m_context.queries, m_message, DraftKind::reply));
        const auto draft = quickReplyDraft(seed, m_message, text, m_context.clock->now(),
                                           m_context.clock->microsecondsSinceEpoch());
        outcome = co_await m_scope.within(m_context.mail->sendEditor(draft));
    } catch (const OstrelException& error) {
        failure = error.text();
    }
    setSending(false);
    if (!outcome) {
        // The text stays in the field for another try.
        showMessageBar(window(), QStringLiteral("Could not send the reply: %1").arg(failure));
        co_return;
    }
    m_field->clear();
    showMessageBar(window(), outcomeText(*outcome));
}

void QuickReplyBar::setSending(bool sending)
{
    m_sending = sending;
    m_send->setEnabled(!sending);
    m_sendFace->setCurrentIndex(sending ? 1 : 0);
}

void QuickReplyBar::fitLines()
{
    const QFontMetrics metrics(m_field->font());
    const int lines = std::clamp(static_cast<int>(m_field->document()->size().height()), 1, kMaxLines);
    const int margins = static_cast<int>(m_field->document()->documentMargin() * 2) + m_field->frameWidth() * 2;
    m_field->setFixedHeight(metrics.lineSpacing() * lines + margins);
}

bool QuickReplyBar::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_field && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        if (enter && !(key->modifiers() & Qt::ShiftModifier)) {
            send();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void QuickReplyBar::paintEvent(QPaintEvent*)
{
    const auto& theme = currentTheme();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(theme.line, 1));
    painter.setBrush(theme.surface);
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kRadius, kRadius);
}

} // namespace ostrel
