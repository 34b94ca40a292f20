#include "features/mail/presentation/reader/reader_content.h"

#include "core/theme/elided_label.h"
#include "core/theme/gradient_avatar.h"
#include "core/theme/initials.h"
#include "core/theme/ostrel_theme.h"
#include "core/theme/plain_label.h"
#include "core/theme/plain_tool_tip.h"
#include "core/theme/progress_ring.h"
#include "features/mail/presentation/reader/attachment_chips.h"
#include "features/mail/presentation/reader/mail_body_view.h"
#include "features/mail/presentation/reader/mail_link_follower.h"
#include "features/mail/presentation/screen_logic/inbox_texts.h"

#include <QLabel>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace ostrel {

namespace {

constexpr int kAvatarSize = 38;

} // namespace

QString senderName(const StoredMessage& message)
{
    const QString display = message.fromDisplay.value_or(QString()).trimmed();
    return display.isEmpty() ? message.fromAddress : display;
}

ReaderContent::ReaderContent(InboxContext context, StoredMessage message, const ReaderActions& actions,
                             QWidget* parent)
    : QWidget(parent)
    , m_context(std::move(context))
    , m_message(std::move(message))
    , m_bodyStack(new QStackedWidget)
    , m_body(new MailBodyView)
{
    const auto& theme = currentTheme();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(28, 14, 28, 18);
    layout->setSpacing(12);
    layout->addWidget(readerActionBar(actions, m_message, m_message, QStringLiteral("Archive"), QStringLiteral("Delete")));

    auto* subject = new PlainLabel(subjectText(m_message.subject));
    subject->setWordWrap(true);
    subject->setFont(OstrelTheme::font(20, QFont::DemiBold, -0.2));
    subject->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(subject);

    auto* senderRow = new QHBoxLayout;
    senderRow->setSpacing(10);
    senderRow->addWidget(new GradientAvatar(m_message.fromAddress,
                                            initialsFor(m_message.fromDisplay.value_or(QString()), m_message.fromAddress), kAvatarSize));
    auto* names = new QVBoxLayout;
    names->setSpacing(0);
    auto* name = new ElidedLabel;
    name->setText(senderName(m_message));
    name->setFont(OstrelTheme::font(14, QFont::DemiBold));
    setPlainToolTip(name, m_message.fromAddress);
    auto* toMe = new PlainLabel(QStringLiteral("to me"));
    toMe->setFont(OstrelTheme::font(12));
    toMe->setStyleSheet(QStringLiteral("color: %1;").arg(theme.muted.name()));
    names->addWidget(name);
    names->addWidget(toMe);
    senderRow->addLayout(names, 1);
    auto* date = new PlainLabel(shortDate(m_message.sentAt, m_context.clock->now()));
    date->setFont(OstrelTheme::font(12));
    date->setStyleSheet(QStringLiteral("color: %1;").arg(theme.muted.name()));
    senderRow->addWidget(date, 0, Qt::AlignTop);
    layout->addLayout(senderRow);

    m_bodyStack->addWidget(centredProgressRing(22));
    m_bodyStack->addWidget(m_body);
    connect(m_body, &MailBodyView::linkActivated, this, [this](const QUrl& target, const QStringList& shownTexts) {
        m_scope.start(followMailLink(this, m_context, target, shownTexts));
    });
    layout->addWidget(m_bodyStack, 1);
    layout->addWidget(new AttachmentChips(m_context, m_message));
    m_scope.start(open());
}

ReaderContent::~ReaderContent()
{
    m_scope.dispose();
}

bool ReaderContent::isBodyShown() const
{
    return m_bodyStack->currentWidget() == m_body;
}

QCoro::Task<void> ReaderContent::open()
{
    const auto body = co_await m_scope.within(m_context.mail->openMessage(m_message));
    m_body->showBody(body, m_message.preview);
    m_bodyStack->setCurrentWidget(m_body);
}

} // namespace ostrel
