#pragma once

#include <QHostAddress>
#include <QString>
#include <QTcpServer>
#include <QUrl>

namespace ostrel::testing {

// An http address on this machine where nothing listens (a port that was
// free a moment ago): connections to it are refused at once.
inline QUrl refusingUrl()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost);
    const auto port = probe.serverPort();
    probe.close();
    return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(port));
}

} // namespace ostrel::testing
