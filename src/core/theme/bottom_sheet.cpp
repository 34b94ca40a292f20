#include "core/theme/bottom_sheet.h"

#include "core/theme/ostrel_panel.h"
#include "core/theme/plain_tool_tip.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace ostrel {

namespace {

constexpr qreal kVeilOpacity = 0.26;
constexpr int kMaxWidth = 720;
constexpr int kSideGap = 16;
constexpr int kTopGap = 40;
constexpr int kRadius = 16;
constexpr int kSlideMs = 220;
constexpr int kGripHeight = 18;
// How far the grip is dragged down before the sheet asks to close.
constexpr int kDragCloseDistance = 80;

} // namespace

BottomSheet::BottomSheet(QWidget* window)
    : QWidget(window)
    , m_panel(new OstrelPanel(this, kRadius, true))
    , m_scroll(new QScrollArea)
    , m_grip(new QWidget)
{
    auto* column = new QWidget;
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_grip->setFixedHeight(kGripHeight);
    m_grip->setCursor(Qt::SizeVerCursor);
    setPlainToolTip(m_grip, QStringLiteral("Drag down to close"));
    m_grip->installEventFilter(this);
    layout->addWidget(m_grip);
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setStyleSheet(
        QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    layout->addWidget(m_scroll);
    m_panel->setChild(column, 0);
}

void BottomSheet::setContent(QWidget* content)
{
    m_content = content;
    m_scroll->setWidget(content);
    content->installEventFilter(this);
}

void BottomSheet::slideUp()
{
    parentWidget()->installEventFilter(this);
    setGeometry(parentWidget()->rect());
    // Below the window until the slide's first step, so no frame shows
    // the sheet in place before it drops and rises.
    m_offset = height();
    show();
    raise();
    placePanel();
    auto* slide = new QVariantAnimation(this);
    slide->setDuration(kSlideMs);
    slide->setEasingCurve(QEasingCurve::OutCubic);
    slide->setStartValue(height());
    slide->setEndValue(0);
    connect(slide, &QVariantAnimation::valueChanged, this, [this](const QVariant& offset) {
        m_offset = offset.toInt();
        placePanel();
    });
    slide->start(QAbstractAnimation::DeleteWhenStopped);
}

void BottomSheet::closeSheet()
{
    if (m_closing) {
        return;
    }
    m_closing = true;
    hide();
    parentWidget()->removeEventFilter(this);
    Q_EMIT closed();
    deleteLater();
}

void BottomSheet::placePanel()
{
    const QMargins shadow = m_panel->frameMargins();
    const int width = std::min(kMaxWidth, this->width() - 2 * kSideGap) + shadow.left() + shadow.right();
    const int frameHeight = std::min(kGripHeight + m_content->sizeHint().height(), this->height() - kTopGap);
    // The frame's foot sits on the window's bottom edge, its shadow below it.
    m_panel->setGeometry((this->width() - width) / 2, this->height() - frameHeight - shadow.top() + m_offset, width,
        frameHeight + shadow.top() + shadow.bottom());
}

void BottomSheet::followGrip(const QMouseEvent& event)
{
    const int dragged = event.globalPosition().toPoint().y() - m_dragStart.y();
    if (event.type() == QEvent::MouseButtonPress) {
        m_dragStart = event.globalPosition().toPoint();
    } else if (event.type() == QEvent::MouseMove && (event.buttons() & Qt::LeftButton)) {
        placePanel();
        m_panel->move(m_panel->x(), m_panel->y() + std::max(0, dragged));
    } else if (event.type() == QEvent::MouseButtonRelease) {
        if (dragged >= kDragCloseDistance) {
            dismissRequested();
        } else {
            placePanel();
        }
    }
}

bool BottomSheet::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize) {
        setGeometry(parentWidget()->rect());
        placePanel();
    } else if (watched == m_content && event->type() == QEvent::LayoutRequest) {
        placePanel();
    } else if (watched == m_grip
        && (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseMove
            || event->type() == QEvent::MouseButtonRelease)) {
        followGrip(*static_cast<QMouseEvent*>(event));
    }
    return QWidget::eventFilter(watched, event);
}

void BottomSheet::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        dismissRequested();
        return;
    }
    QWidget::keyPressEvent(event);
}

void BottomSheet::mousePressEvent(QMouseEvent* event)
{
    if (!m_panel->geometry().contains(event->position().toPoint())) {
        dismissRequested();
    }
}

void BottomSheet::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor(0, 0, 0, qRound(255 * kVeilOpacity)));
}

} // namespace ostrel
