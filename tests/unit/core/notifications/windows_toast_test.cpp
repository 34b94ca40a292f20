/*
 * Follows a notification text on its way to the screen: it is escaped for XML, placed in a
 * PowerShell script and handed to a PowerShell process. The first two steps are compared as plain
 * text. For the last, the fixture narrows PATH to an empty temporary directory, so the program
 * found there is the test's own shell script, or none at all.
 */
#include "core/notifications/windows_toast.h"
#include "support/await.h"

#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace ostrel {
namespace {

struct EscapeCase {
    const char* name;
    QString text;
    QString escaped;
};

class EscapeToastXml : public ::testing::TestWithParam<EscapeCase> { };

TEST_P(EscapeToastXml, WritesTheFiveCharactersAsEntities)
{
    EXPECT_EQ(escapeToastXml(GetParam().text), GetParam().escaped);
}

// Text that already looks like an entity is escaped as well, so the reader sees "&lt;" just as it
// was typed.
INSTANTIATE_TEST_SUITE_P(
    Texts, EscapeToastXml,
    ::testing::Values(EscapeCase{"plain", QStringLiteral("3 new messages."), QStringLiteral("3 new messages.")},
                      // "&" goes first, so entities made later are not escaped again.
                      EscapeCase{"ampersand_first", QStringLiteral("a & <b>"), QStringLiteral("a &amp; &lt;b&gt;")},
                      EscapeCase{"quotes", QStringLiteral("\"it's\""), QStringLiteral("&quot;it&apos;s&quot;")},
                      EscapeCase{"existing_entity", QStringLiteral("&lt;"), QStringLiteral("&amp;lt;")}),
    [](const auto& info) { return std::string(info.param.name); });

// The document stands in a single-quoted PowerShell string, which a bare apostrophe would end.
// Written as &apos; it stays inside the string, and the XML parser turns it back.
TEST(BuildToastScript, IsFiveLinesWithTheEscapedTextInTheDocument)
{
    const QString script = buildToastScript(QStringLiteral("Tom's <b>"));

    EXPECT_EQ(script,
              QStringLiteral(
                  "[Windows.UI.Notifications.ToastNotificationManager, Windows.UI.Notifications, ContentType = "
                  "WindowsRuntime] | Out-Null\n"
                  "[Windows.Data.Xml.Dom.XmlDocument, Windows.Data.Xml.Dom.XmlDocument, ContentType = "
                  "WindowsRuntime] | Out-Null\n"
                  "$xml = New-Object Windows.Data.Xml.Dom.XmlDocument\n"
                  "$xml.LoadXml('<toast><visual><binding template=\"ToastGeneric\"><text>Ostrel</text>"
                  "<text>Tom&apos;s &lt;b&gt;</text></binding></visual></toast>')\n"
                  "[Windows.UI.Notifications.ToastNotificationManager]::CreateToastNotifier('email.ostrel.client')"
                  ".Show([Windows.UI.Notifications.ToastNotification]::new($xml))\n"));
}

// Points PATH at one directory for the test's lifetime.
class ShowWindowsToast : public ::testing::Test {
protected:
    void SetUp() override { qputenv("PATH", m_bin.path().toUtf8()); }
    void TearDown() override { qputenv("PATH", m_savedPath); }

    QTemporaryDir m_bin;
    // Read while the fixture is constructed, before SetUp() changes PATH; read any later, it would
    // hold the temporary directory and TearDown() would restore the wrong value.
    QByteArray m_savedPath = qgetenv("PATH");
};

TEST_F(ShowWindowsToast, RunsPowerShellHiddenWithTheScriptAsOneArgument)
{
    // A stand-in PowerShell that writes each argument it gets, NUL-terminated.
    const QString record = m_bin.filePath(QStringLiteral("arguments"));
    QFile script(m_bin.filePath(QStringLiteral("powershell")));
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    // The shell is named by its full path because PATH no longer leads to it, and printf is built
    // into the usual shells. Only %1 is filled in by arg(); %s is left for printf.
    script.write(QStringLiteral("#!/bin/sh\nprintf '%s\\0' \"$@\" > '%1'\n").arg(record).toUtf8());
    // Closing writes out the buffered text, which must be in the file before it is run.
    script.close();
    script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

    // The record is read straight afterwards, so the task must not complete before the process has
    // ended.
    testing::await(showWindowsToast(QStringLiteral("One new message.")));

    QFile recorded(record);
    ASSERT_TRUE(recorded.open(QIODevice::ReadOnly));
    // The script argument has line breaks of its own, so NUL is what separates the arguments. The
    // last NUL leaves an empty part behind, which is skipped.
    const QStringList arguments = QString::fromUtf8(recorded.readAll()).split(QChar(0), Qt::SkipEmptyParts);
    EXPECT_EQ(arguments, (QStringList{QStringLiteral("-NoProfile"), QStringLiteral("-NonInteractive"),
                                      QStringLiteral("-WindowStyle"), QStringLiteral("Hidden"),
                                      QStringLiteral("-Command"), buildToastScript(QStringLiteral("One new message."))}));
}

// Each test gets a new fixture and so an empty directory: the program cannot start, and that
// failure must not reach the caller.
TEST_F(ShowWindowsToast, CompletesQuietlyWithoutPowerShell)
{
    EXPECT_NO_THROW(testing::await(showWindowsToast(QStringLiteral("One new message."))));
}

} // namespace
} // namespace ostrel
