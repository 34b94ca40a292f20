#include "features/mail/presentation/reader/greeting.h"

#include "core/theme/key_cap.h"
#include "core/theme/ostrel_icons.h"
#include "core/theme/ostrel_theme.h"
#include "core/theme/plain_label.h"
#include "core/theme/stat_tile.h"
#include "features/mail/presentation/screen_logic/inbox_texts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace ostrel {

namespace {

constexpr int kIllustrationWidth = 280;
constexpr int kIllustrationRadius = 16;

QPixmap roundedIllustration(qreal ratio)
{
    const QPixmap source(QStringLiteral(":/assets/branding/inbox-zero.png"));
    const QSize size = source.size().scaled(qRound(kIllustrationWidth * ratio), 10000, Qt::KeepAspectRatio);
    QPixmap rounded(size);
    rounded.fill(Qt::transparent);
    QPainter painter(&rounded);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(QPointF(0, 0), size), kIllustrationRadius * ratio, kIllustrationRadius * ratio);
    painter.setClipPath(clip);
    painter.drawPixmap(QRect(QPoint(0, 0), size), source);
    painter.end();
    rounded.setDevicePixelRatio(ratio);
    return rounded;
}

QLabel* centred(QLabel* label)
{
    label->setAlignment(Qt::AlignCenter);
    return label;
}

} // namespace

Greeting::Greeting(QWidget* parent)
    : QWidget(parent)
    , m_heading(centred(new PlainLabel))
    , m_line(centred(new PlainLabel))
    , m_unread(new StatTile(QStringLiteral("mail"), QStringLiteral("Unread"), QColor(0x9A, 0x7B, 0x3F)))
    , m_drafts(new StatTile(QStringLiteral("file-text"), QStringLiteral("Drafts"), QColor(0x3F, 0x5A, 0x78)))
    , m_screening(new StatTile(QStringLiteral("shield-check"), QStringLiteral("Screening"), QColor(0x5C, 0x6E, 0x4F)))
{
    const auto& theme = currentTheme();
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(10);
    layout->addStretch();
    auto* illustration = centred(new PlainLabel);
    illustration->setPixmap(roundedIllustration(devicePixelRatioF()));
    layout->addWidget(illustration);
    layout->addSpacing(8);
    m_heading->setFont(OstrelTheme::font(24, QFont::DemiBold, -0.3));
    layout->addWidget(m_heading);
    m_line->setFont(OstrelTheme::font(14));
    m_line->setStyleSheet(QStringLiteral("color: %1;").arg(theme.muted.name()));
    layout->addWidget(m_line);
    layout->addSpacing(8);

    auto* tiles = new QHBoxLayout;
    tiles->setSpacing(10);
    tiles->addStretch();
    for (auto* tile : {m_unread, m_drafts, m_screening}) {
        tiles->addWidget(tile);
    }
    tiles->addStretch();
    layout->addLayout(tiles);
    layout->addSpacing(12);

    auto* rule = new QWidget;
    rule->setFixedSize(40, 1);
    rule->setStyleSheet(QStringLiteral("background: %1;").arg(theme.line.name()));
    layout->addWidget(rule, 0, Qt::AlignHCenter);
    layout->addSpacing(8);

    auto* hint = new QHBoxLayout;
    hint->setSpacing(6);
    hint->addStretch();
    auto* keyboard = new PlainLabel;
    keyboard->setPixmap(ostrelPixmap(QStringLiteral("keyboard"), theme.muted, 15, devicePixelRatioF()));
    hint->addWidget(keyboard);
    const QString mutedStyle = QStringLiteral("color: %1;").arg(theme.muted.name());
    auto* before = new PlainLabel(QStringLiteral("Select a conversation, or press"));
    auto* after = new PlainLabel(QStringLiteral("to compose."));
    for (auto* label : {before, after}) {
        label->setFont(OstrelTheme::font(12.5));
        label->setStyleSheet(mutedStyle);
    }
    hint->addWidget(before);
    hint->addWidget(new KeyCap(QStringLiteral("Ctrl")));
    hint->addWidget(new KeyCap(QStringLiteral("N")));
    hint->addWidget(after);
    hint->addStretch();
    layout->addLayout(hint);
    layout->addStretch();
}

void Greeting::setState(const QString& name, int hour, int unreadCount, int draftCount, int screeningCount)
{
    m_heading->setText(QStringLiteral("Good %1, %2").arg(partOfDay(hour), name));
    m_line->setText(unreadCount > 0 ? QStringLiteral("Inbox zero isn't far away.")
                                    : QStringLiteral("Inbox zero. Enjoy the quiet."));
    m_unread->setValue(unreadCount);
    m_drafts->setValue(draftCount);
    m_screening->setValue(screeningCount);
}

} // namespace ostrel
