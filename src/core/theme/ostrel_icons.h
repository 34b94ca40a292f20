#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QString>

namespace ostrel {

// An outline icon of assets/icons by file name without ".svg" (such as
// "inbox"), drawn in `color` at `size` device-independent pixels for the
// given device-pixel ratio.
QPixmap ostrelPixmap(const QString& name, const QColor& color, int size, qreal devicePixelRatio = 1.0);
QIcon ostrelIcon(const QString& name, const QColor& color, int size);

} // namespace ostrel
