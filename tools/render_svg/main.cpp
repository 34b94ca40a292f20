// Renders an SVG file to a PNG of the given size, at build time:
//   ostrel-render-svg IN.svg OUT.png SIZE
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <QTextStream>

int main(int argc, char** argv)
{
    QGuiApplication application(argc, argv);
    if (argc != 4) {
        QTextStream(stderr) << "usage: ostrel-render-svg IN.svg OUT.png WIDTH\n";
        return 2;
    }
    QSvgRenderer renderer(QString::fromLocal8Bit(argv[1]));
    if (!renderer.isValid()) {
        QTextStream(stderr) << "ostrel-render-svg: cannot read " << argv[1] << '\n';
        return 1;
    }
    const int width = QString::fromLatin1(argv[3]).toInt();
    const QSize size = renderer.defaultSize().scaled(width, width * 10, Qt::KeepAspectRatio);
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    renderer.render(&painter);
    painter.end();
    if (!image.save(QString::fromLocal8Bit(argv[2]))) {
        QTextStream(stderr) << "ostrel-render-svg: cannot write " << argv[2] << '\n';
        return 1;
    }
    return 0;
}
