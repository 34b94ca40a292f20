#include "app/object_graph.h"
#include "app/ostrel_app.h"
#include "core/async/local_time_zone.h"
#include "core/storage/private_files.h"

#include <QApplication>
#include <QPalette>

int main(int argc, char** argv)
{
    ostrel::private_files::restrictNewFilesToOwner();
    ostrel::readLocalTimeZoneOnce();
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Ostrel"));
    QApplication::setOrganizationName(QStringLiteral("Ostrel"));
    QApplication::setOrganizationDomain(QStringLiteral("ostrel.email"));
    QApplication::setDesktopFileName(QStringLiteral("email.ostrel.client"));

    // "Follow the system": the desktop's own palette, read before ours replaces it.
    const bool systemIsDark = QApplication::palette().color(QPalette::Window).lightness() < 128;
    ostrel::ObjectGraph graph;
    ostrel::OstrelApp window(graph, systemIsDark);
    window.show();
    return QApplication::exec();
}
