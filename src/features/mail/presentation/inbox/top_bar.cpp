#include "features/mail/presentation/inbox/top_bar.h"

#include "core/theme/gradient_avatar.h"
#include "core/theme/initials.h"
#include "core/theme/key_cap.h"
#include "core/theme/ostrel_icons.h"
#include "core/theme/ostrel_theme.h"
#include "core/theme/plain_tool_tip.h"
#include "core/theme/progress_ring.h"
#include "core/theme/theme_widgets.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QStackedWidget>
#include <QToolButton>

namespace ostrel {

namespace {

constexpr int kSearchWidth = 336;
constexpr int kSearchHeight = 38;
constexpr int kButtonSize = 34;
constexpr int kIconSize = 17;
constexpr int kProfileSize = 30;
constexpr int kBadgeHeight = 15;

QToolButton* quietButton(const QString& icon, const QString& tooltip)
{
    const auto& theme = currentTheme();
    auto* button = new QToolButton;
    button->setFixedSize(kButtonSize, kButtonSize);
    button->setIcon(ostrelIcon(icon, theme.muted, kIconSize));
    button->setIconSize(QSize(kIconSize, kIconSize));
    setPlainToolTip(button, tooltip);
    button->setAccessibleName(tooltip);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(QStringLiteral("QToolButton { border: 1px solid %1; border-radius: 9px; background: "
                                         "transparent; } QToolButton:hover { background: %2; }")
                              .arg(theme.line.name(), withOpacity(theme.text, 0.04).name(QColor::HexArgb)));
    return button;
}

// The unread icon with its count in a badge at the top right.
QIcon badgeIcon(int count)
{
    const auto& theme = currentTheme();
    const qreal ratio = 2.0;
    QPixmap canvas(qRound(kButtonSize * ratio), qRound(kButtonSize * ratio));
    canvas.setDevicePixelRatio(ratio);
    canvas.fill(Qt::transparent);
    QPainter painter(&canvas);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal iconLeft = (kButtonSize - kIconSize) / 2.0;
    painter.drawPixmap(QPointF(iconLeft, iconLeft), ostrelPixmap(QStringLiteral("mail"), theme.muted, kIconSize, ratio));
    if (count > 0) {
        const QFont font = OstrelTheme::font(9.5, QFont::Bold);
        painter.setFont(font);
        const QString text = count > 99 ? QStringLiteral("99+") : QString::number(count);
        const qreal width = std::max<qreal>(kBadgeHeight, painter.fontMetrics().horizontalAdvance(text) + 7);
        const QRectF badge(kButtonSize - width - 2, 2, width, kBadgeHeight);
        painter.setPen(Qt::NoPen);
        painter.setBrush(theme.accent);
        painter.drawRoundedRect(badge, kBadgeHeight / 2.0, kBadgeHeight / 2.0);
        painter.setPen(theme.onAccent);
        painter.drawText(badge, Qt::AlignCenter, text);
    }
    painter.end();
    return QIcon(canvas);
}

// Forwards clicks on a plain widget.
class ClickFilter : public QObject {
public:
    ClickFilter(QObject* parent, std::function<void()> onClick)
        : QObject(parent)
        , m_onClick(std::move(onClick))
    {
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::MouseButtonRelease
            && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
            m_onClick();
            return true;
        }
        return false;
    }

private:
    std::function<void()> m_onClick;
};

} // namespace

TopBar::TopBar(QWidget* parent)
    : QWidget(parent)
    , m_sync(quietButton(QStringLiteral("refresh-cw"), QStringLiteral("Sync now")))
    , m_syncFace(new QStackedWidget)
    , m_unread(quietButton(QStringLiteral("mail"), QStringLiteral("No unread mail")))
    , m_profile(new GradientAvatar(QString(), QString(), kProfileSize))
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(20, 12, 20, 12);
    row->setSpacing(8);
    row->addWidget(makeSearchField());
    row->addStretch();

    // "Sync now" shows a ring instead of its icon while a sync runs.
    m_syncFace->addWidget(m_sync);
    m_syncFace->addWidget(centredProgressRing(14));
    m_syncFace->setFixedSize(kButtonSize, kButtonSize);
    row->addWidget(m_syncFace);

    auto* ai = quietButton(QStringLiteral("sparkles"), QStringLiteral("AI, on request"));
    row->addWidget(ai);
    m_unread->setIconSize(QSize(kButtonSize, kButtonSize));
    row->addWidget(m_unread);
    row->addSpacing(4);
    m_profile->setCursor(Qt::PointingHandCursor);
    setPlainToolTip(m_profile, QStringLiteral("Settings"));
    m_profile->installEventFilter(new ClickFilter(m_profile, [this] { Q_EMIT navigate(QStringLiteral("/settings")); }));
    row->addWidget(m_profile);

    connect(m_sync, &QToolButton::clicked, this, &TopBar::syncRequested);
    connect(ai, &QToolButton::clicked, this, [this] { Q_EMIT navigate(QStringLiteral("/settings")); });
    connect(m_unread, &QToolButton::clicked, this, [this] { Q_EMIT navigate(QStringLiteral("/inbox")); });
}

QWidget* TopBar::makeSearchField()
{
    const auto& theme = currentTheme();
    m_search = new QLineEdit;
    m_search->setFixedSize(kSearchWidth, kSearchHeight);
    m_search->setPlaceholderText(QStringLiteral("Search emails…"));
    m_search->addAction(ostrelIcon(QStringLiteral("search"), theme.muted, 16), QLineEdit::LeadingPosition);
    m_search->setTextMargins(0, 0, 64, 0);

    // At the field's end: the Ctrl K hint while empty, a clear button otherwise.
    m_searchEnd = new QStackedWidget(m_search);
    auto* hint = new QWidget;
    auto* hintRow = new QHBoxLayout(hint);
    hintRow->setContentsMargins(0, 0, 0, 0);
    hintRow->setSpacing(3);
    hintRow->addStretch();
    hintRow->addWidget(new KeyCap(QStringLiteral("Ctrl")));
    hintRow->addWidget(new KeyCap(QStringLiteral("K")));
    auto* clear = flatIconButton(QStringLiteral("x"), QStringLiteral("Clear search"), 14);
    auto* clearHolder = new QWidget;
    auto* clearRow = new QHBoxLayout(clearHolder);
    clearRow->setContentsMargins(0, 0, 0, 0);
    clearRow->addStretch();
    clearRow->addWidget(clear);
    m_searchEnd->addWidget(hint);
    m_searchEnd->addWidget(clearHolder);
    m_searchEnd->setGeometry(kSearchWidth - 70, (kSearchHeight - 24) / 2, 62, 24);

    connect(clear, &QToolButton::clicked, m_search, &QLineEdit::clear);
    connect(m_search, &QLineEdit::textChanged, this, [this](const QString& text) {
        m_searchEnd->setCurrentIndex(text.isEmpty() ? 0 : 1);
        Q_EMIT searchChanged(text);
    });
    return m_search;
}

void TopBar::setState(bool syncing, int unreadCount, const QString& profileAddress, const QString& profileName)
{
    m_syncFace->setCurrentIndex(syncing ? 1 : 0);
    m_sync->setEnabled(!syncing);
    const QString tooltip = unreadCount > 0 ? QStringLiteral("%1 unread").arg(unreadCount)
                                            : QStringLiteral("No unread mail");
    setPlainToolTip(m_unread, tooltip);
    m_unread->setAccessibleName(tooltip);
    m_unread->setIcon(badgeIcon(unreadCount));
    const QString address = profileAddress.isEmpty() ? QStringLiteral("ostrel") : profileAddress;
    m_profile->setPerson(address, initialsFor(profileName, address));
}

} // namespace ostrel
