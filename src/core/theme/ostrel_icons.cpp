/*
 * Loads an SVG from the application's resources, recolours its source text and renders it to a
 * pixmap. The icon function bundles two such pixmaps, for normal and double-density screens, and
 * QIcon picks between them.
 */
#include "core/theme/ostrel_icons.h"

#include <QFile>
#include <QPainter>
#include <QSvgRenderer>

namespace ostrel {

QPixmap ostrelPixmap(const QString& name, const QColor& color, int size, qreal devicePixelRatio)
{
    QFile file(QStringLiteral(":/icons/%1.svg").arg(name));
    // An unknown name gives a null pixmap rather than an error.
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    // The icons draw with currentColor, which SVG renderers take as black.
    QByteArray svg = file.readAll();
    // HexRgb leaves out the alpha, so a translucent colour is applied through the painter's
    // opacity below.
    svg.replace("currentColor", color.name(QColor::HexRgb).toLatin1());
    QSvgRenderer renderer(svg);
    // A size of 18 at a ratio of 1.5 becomes 27 real pixels.
    const int pixels = qRound(size * devicePixelRatio);
    QPixmap pixmap(pixels, pixels);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setOpacity(color.alphaF());
    renderer.render(&painter);
    painter.end();
    // Set only after painting, so that the drawing above works in real pixels and the result still
    // counts as `size` units wide in a layout.
    pixmap.setDevicePixelRatio(devicePixelRatio);
    return pixmap;
}

QIcon ostrelIcon(const QString& name, const QColor& color, int size)
{
    QIcon icon;
    icon.addPixmap(ostrelPixmap(name, color, size, 1.0));
    icon.addPixmap(ostrelPixmap(name, color, size, 2.0));
    return icon;
}

} // namespace ostrel
