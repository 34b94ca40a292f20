#include <QCoreApplication>

#include <gtest/gtest.h>

// Every suite runs on a Qt event loop so that coroutines can resume.
int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    QCoreApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("ostrel-tests"));
    QCoreApplication::setApplicationName(QStringLiteral("ostrel-tests"));
    return RUN_ALL_TESTS();
}
