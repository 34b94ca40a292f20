#include "support/platform_dev_server.h"

#include <QDeadlineTimer>
#include <QRegularExpression>

#include <stdexcept>

namespace ostrel::testing {
namespace {

constexpr int kStartLimitMs = 10'000;
constexpr int kStopLimitMs = 5'000;

} // namespace

PlatformDevServer::PlatformDevServer(const QStringList& options)
{
    // Its request log goes to the test's own output, where a failure shows it.
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process.start(QStringLiteral(OSTREL_RUN_PLATFORM_DEV),
                    QStringList{QStringLiteral("--platform-port"), QStringLiteral("0"), QStringLiteral("--ai-port"),
                                QStringLiteral("0"), QStringLiteral("--exit-with-stdin")} +
                        options);

    static const QRegularExpression listening(QStringLiteral(R"((platform|AI) service on (http://\S+))"));
    const QDeadlineTimer deadline(kStartLimitMs);
    while (m_platformUrl.isEmpty() || m_intelligenceUrl.isEmpty()) {
        if (!m_process.canReadLine() && !m_process.waitForReadyRead(static_cast<int>(deadline.remainingTime()))) {
            throw std::runtime_error("ostrel-platform-dev did not say where it listens");
        }
        const auto match = listening.match(QString::fromUtf8(m_process.readLine()));
        if (match.hasMatch()) {
            (match.captured(1) == QStringLiteral("AI") ? m_intelligenceUrl : m_platformUrl) = QUrl(match.captured(2));
        }
    }
}

PlatformDevServer::~PlatformDevServer()
{
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished(kStopLimitMs);
    }
}

void PlatformDevServer::closeInput()
{
    m_process.closeWriteChannel();
}

bool PlatformDevServer::exitsCleanly()
{
    return m_process.waitForFinished(kStopLimitMs) && m_process.exitStatus() == QProcess::NormalExit &&
           m_process.exitCode() == 0;
}

} // namespace ostrel::testing
