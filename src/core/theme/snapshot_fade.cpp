/*
 * Cross-fades a content change by laying a picture of the old look over the widget and lowering
 * its opacity to zero. The effect and the animation are children of the cover, so its deletion at
 * the end frees them all.
 */
#include "core/theme/snapshot_fade.h"

#include "core/theme/plain_label.h"

#include <QChildEvent>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QPropertyAnimation>

namespace ostrel {

namespace {

// The picture of the old content; it stays above children added after it.
class SnapshotCover : public PlainLabel {
public:
    explicit SnapshotCover(QWidget* covered)
        : PlainLabel({}, covered)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        // The cover is still hidden here, so it does not appear in its own picture.
        setPixmap(covered->grab());
        setGeometry(covered->rect());
        covered->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::ChildAdded && static_cast<QChildEvent*>(event)->child() != this) {
            // New children are stacked on top, so content added during the fade would otherwise
            // hide the cover.
            raise();
        }
        return QLabel::eventFilter(watched, event);
    }
};

} // namespace

void fadeFromSnapshot(QWidget* widget, int durationMs)
{
    // Nothing is on screen to fade from, so the change simply happens at once.
    if (!widget->isVisible()) {
        return;
    }
    auto* cover = new SnapshotCover(widget);
    auto* opacity = new QGraphicsOpacityEffect(cover);
    cover->setGraphicsEffect(opacity);
    cover->show();
    cover->raise();
    auto* fade = new QPropertyAnimation(opacity, "opacity", cover);
    fade->setDuration(durationMs);
    fade->setStartValue(1.0);
    fade->setEndValue(0.0);
    fade->setEasingCurve(QEasingCurve::InCubic);
    QObject::connect(fade, &QPropertyAnimation::finished, cover, &QObject::deleteLater);
    fade->start();
}

} // namespace ostrel
