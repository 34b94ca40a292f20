#include "core/theme/ostrel_theme.h"

#include <QApplication>

#include <gtest/gtest.h>

// Widget suites run offscreen in the light theme, so that sizes and colours
// do not depend on the machine's desktop.
int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("ostrel-tests"));
    QApplication::setApplicationName(QStringLiteral("ostrel-tests"));
    ostrel::applyTheme(app, ostrel::ostrelLightTheme());
    return RUN_ALL_TESTS();
}
