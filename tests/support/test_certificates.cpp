#include "support/test_certificates.h"

#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace ostrel::testing {

namespace {

QString madeForThisProcess()
{
    static const auto directory = [] {
        auto made = std::make_unique<QTemporaryDir>();
        QProcess script;
        script.start(QStringLiteral(OSTREL_MAKE_CERTS), {made->path()});
        if (!script.waitForFinished(60000) || script.exitStatus() != QProcess::NormalExit || script.exitCode() != 0) {
            ADD_FAILURE() << "make-certs.sh failed: " << script.readAllStandardError().toStdString();
        }
        return made;
    }();
    return directory->path();
}

} // namespace

QString testCertificateDirectory()
{
    const auto ofTheServers = qEnvironmentVariable("OSTREL_TEST_CERTS");
    return ofTheServers.isEmpty() ? madeForThisProcess() : ofTheServers;
}

MailConnectionSettings settingsTrustingTestCa(std::chrono::seconds timeout)
{
    return MailConnectionSettings{
        std::make_shared<const TlsPeerVerifier>(testCertificateDirectory() + QStringLiteral("/ca.crt")), timeout};
}

} // namespace ostrel::testing
