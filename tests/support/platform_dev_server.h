#pragma once

#include <QProcess>
#include <QStringList>
#include <QUrl>

namespace ostrel::testing {

// ostrel-platform-dev on free loopback ports, for as long as this object
// lives: started through scripts/run-platform-dev.sh, told where it listens
// by its first lines, killed on destruction. It also stops by itself when
// its standard input closes, so a crashed test leaves nothing behind.
class PlatformDevServer {
public:
    explicit PlatformDevServer(const QStringList& options = {});
    ~PlatformDevServer();

    PlatformDevServer(const PlatformDevServer&) = delete;
    PlatformDevServer& operator=(const PlatformDevServer&) = delete;

    QUrl platformUrl() const { return m_platformUrl; }
    QUrl intelligenceUrl() const { return m_intelligenceUrl; }

    // Closes the server's standard input, as the end of its parent would.
    void closeInput();
    // Whether it ended on its own, with status 0, within a few seconds.
    bool exitsCleanly();

private:
    QProcess m_process;
    QUrl m_platformUrl;
    QUrl m_intelligenceUrl;
};

} // namespace ostrel::testing
