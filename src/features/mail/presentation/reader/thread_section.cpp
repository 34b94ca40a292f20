#include "features/mail/presentation/reader/thread_section.h"

#include "core/theme/elided_label.h"
#include "core/theme/gradient_avatar.h"
#include "core/theme/initials.h"
#include "core/theme/ostrel_icons.h"
#include "core/theme/ostrel_theme.h"
#include "core/theme/plain_label.h"
#include "core/theme/progress_ring.h"
#include "features/mail/presentation/reader/attachment_chips.h"
#include "features/mail/presentation/reader/mail_body_view.h"
#include "features/mail/presentation/reader/mail_link_follower.h"
#include "features/mail/presentation/reader/reader_content.h"
#include "features/mail/presentation/screen_logic/inbox_texts.h"

#include <QLabel>
#include <QMouseEvent>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace ostrel {

namespace {

constexpr int kAvatarSize = 30;

} // namespace

ThreadSection::ThreadSection(InboxContext context, StoredMessage message, bool expanded, QWidget* parent)
    : QWidget(parent)
    , m_context(std::move(context))
    , m_message(std::move(message))
    , m_header(new QWidget)
    , m_preview(new ElidedLabel)
    , m_chevron(new PlainLabel)
    , m_content(new QWidget)
    , m_bodyStack(new QStackedWidget)
    , m_body(new MailBodyView)
{
    const auto& theme = currentTheme();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 12, 0, 12);
    layout->setSpacing(10);

    m_header->setCursor(Qt::PointingHandCursor);
    auto* header = new QHBoxLayout(m_header);
    header->setContentsMargins(0, 0, 0, 0);
    header->setSpacing(10);
    header->addWidget(new GradientAvatar(m_message.fromAddress,
                                         initialsFor(m_message.fromDisplay.value_or(QString()), m_message.fromAddress),
                                         kAvatarSize),
                      0, Qt::AlignTop);
    auto* names = new QVBoxLayout;
    names->setSpacing(1);
    auto* name = new ElidedLabel;
    name->setText(senderName(m_message));
    name->setFont(OstrelTheme::font(13, QFont::DemiBold));
    names->addWidget(name);
    m_preview->setText(m_message.preview.value_or(QString()));
    m_preview->setFont(OstrelTheme::font(12.5));
    m_preview->setColor(theme.muted);
    names->addWidget(m_preview);
    header->addLayout(names, 1);
    auto* date = new PlainLabel(shortDate(m_message.sentAt, m_context.clock->now()));
    date->setFont(OstrelTheme::font(12));
    date->setStyleSheet(QStringLiteral("color: %1;").arg(theme.muted.name()));
    header->addWidget(date, 0, Qt::AlignTop);
    header->addWidget(m_chevron, 0, Qt::AlignTop);
    layout->addWidget(m_header);

    auto* content = new QVBoxLayout(m_content);
    content->setContentsMargins(kBodyIndent, 0, 0, 0);
    content->setSpacing(12);
    content->addWidget(new AttachmentChips(m_context, m_message));
    auto* ringPage = new QWidget;
    auto* ringRow = new QHBoxLayout(ringPage);
    ringRow->setContentsMargins(0, 4, 0, 4);
    ringRow->addWidget(new ProgressRing(16));
    ringRow->addStretch();
    m_bodyStack->addWidget(ringPage);
    m_body->setFitsContent(true);
    m_body->setMaximumWidth(kMaxBodyWidth);
    m_bodyStack->addWidget(m_body);
    connect(m_body, &MailBodyView::linkActivated, this, [this](const QUrl& target, const QStringList& shownTexts) {
        m_scope.start(followMailLink(this, m_context, target, shownTexts));
    });
    content->addWidget(m_bodyStack);
    layout->addWidget(m_content);

    setExpanded(expanded);
}

ThreadSection::~ThreadSection()
{
    m_scope.dispose();
}

void ThreadSection::toggle()
{
    setExpanded(!m_expanded);
}

void ThreadSection::setExpanded(bool expanded)
{
    m_expanded = expanded;
    const auto& theme = currentTheme();
    m_chevron->setPixmap(ostrelPixmap(expanded ? QStringLiteral("chevron-down") : QStringLiteral("chevron-right"),
                                      theme.muted, 16, devicePixelRatioF()));
    m_preview->setVisible(!expanded && !m_message.preview.value_or(QString()).isEmpty());
    m_content->setVisible(expanded);
    if (expanded && !m_opened) {
        m_opened = true;
        m_scope.start(open());
    }
}

QCoro::Task<void> ThreadSection::open()
{
    const auto body = co_await m_scope.within(m_context.mail->openMessage(m_message));
    m_bodyStack->setCurrentWidget(m_body);
    m_body->showBody(body, m_message.preview);
}

void ThreadSection::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && m_header->geometry().contains(event->position().toPoint())) {
        toggle();
    }
}

} // namespace ostrel
