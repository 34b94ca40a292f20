// Saves one window of the X display (or the whole screen) to a PNG file, for
// run-app.sh without a display:  ostrel-grab-screen OUT.png [WINDOW-ID]
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QTextStream>

int main(int argc, char** argv)
{
    QGuiApplication application(argc, argv);
    if (argc != 2 && argc != 3) {
        QTextStream(stderr) << "usage: ostrel-grab-screen OUT.png [WINDOW-ID]\n";
        return 2;
    }
    // xwininfo writes ids in hexadecimal ("0x400007").
    const WId window = argc == 3 ? QString::fromLatin1(argv[2]).toULongLong(nullptr, 0) : 0;
    const QPixmap shot = QGuiApplication::primaryScreen()->grabWindow(window);
    if (shot.isNull() || !shot.save(QString::fromLocal8Bit(argv[1]))) {
        QTextStream(stderr) << "ostrel-grab-screen: could not save " << argv[1] << '\n';
        return 1;
    }
    return 0;
}
