/*
 * Checks what a click on a link in a message leads to, what a mailto link puts into a new draft,
 * what hovering shows, and that opening a link leaves no trace of it on standard error. The link
 * decision is table driven: a target and the texts shown for it go in, and a kind comes out, with
 * both hosts when the user must be asked. The standard error test works on file descriptors and is
 * therefore built on Unix only.
 */
#include "core/desktop/system_opener.h"
#include "features/mail/presentation/screen_logic/mail_link.h"
#include "support/qt_printers.h"

#include <QTemporaryFile>
#include <gtest/gtest.h>

#ifdef Q_OS_UNIX
#include <cstdio>
#include <unistd.h>
#endif

namespace ostrel {
namespace {

using Kind = MailLinkAction::Kind;

// One row of the table. The name becomes part of the test name, so it must be unique and hold only
// letters, digits and underscores. The two hosts are set only for rows that expect confirm.
struct LinkCase {
    const char* name;
    const char* target;
    QStringList shownTexts;
    Kind kind;
    const char* shownHost = "";
    const char* targetHost = "";
};

class MailLinkActions : public ::testing::TestWithParam<LinkCase> { };

TEST_P(MailLinkActions, OpenOnlyWebAndMailAndAskWhenTheTextNamesAnotherHost)
{
    const auto action = mailLinkAction(QUrl(QString::fromUtf8(GetParam().target)), GetParam().shownTexts);
    EXPECT_EQ(action.kind, GetParam().kind);
    // The hosts matter only for the question put to the user, so the other kinds leave them
    // unchecked.
    if (GetParam().kind == Kind::confirm) {
        EXPECT_EQ(action.shownHost, QString::fromUtf8(GetParam().shownHost));
        EXPECT_EQ(action.targetHost, QString::fromUtf8(GetParam().targetHost));
    }
}

INSTANTIATE_TEST_SUITE_P(Links, MailLinkActions,
    ::testing::Values(LinkCase {"words", "https://shop.example/sale", {"See the sale"}, Kind::browse},
        LinkCase {"same_host", "https://real-bank.example/login", {"https://real-bank.example/login"}, Kind::browse},
        LinkCase {"www_and_case", "https://www.Real-Bank.example/", {"real-bank.example"}, Kind::browse},
        LinkCase {"other_host", "https://evil.example/login", {"https://real-bank.example/login"}, Kind::confirm,
            "real-bank.example", "evil.example"},
        LinkCase {"bare_host", "http://evil.example/", {"www.real-bank.example"}, Kind::confirm,
            "www.real-bank.example", "evil.example"},
        LinkCase {"subdomain_trick", "https://real-bank.example.evil.example/", {"real-bank.example"}, Kind::confirm,
            "real-bank.example", "real-bank.example.evil.example"},
        LinkCase {"invisible_in_text", "https://evil.example/", {"real-bank\u200B.example"}, Kind::confirm,
            "real-bank.example", "evil.example"},
        LinkCase {"email_text", "https://evil.example/", {"help@real-bank.example"}, Kind::confirm, "real-bank.example",
            "evil.example"},
        LinkCase {"any_anchor_differs", "https://evil.example/", {"click", "real-bank.example"}, Kind::confirm,
            "real-bank.example", "evil.example"},
        LinkCase {"mailto", "mailto:ann@example.com", {"Write to Ann"}, Kind::compose},
        LinkCase {"mailto_other_domain", "mailto:ann@evil.example", {"ann@real-bank.example"}, Kind::confirm,
            "real-bank.example", "evil.example"},
        LinkCase {"file", "file:///etc/passwd", {"passwd"}, Kind::ignore},
        LinkCase {"unc", "file://host/share/x", {"x"}, Kind::ignore},
        LinkCase {"javascript", "javascript:alert(1)", {"alert"}, Kind::ignore},
        LinkCase {"data", "data:text/html,hi", {"hi"}, Kind::ignore},
        LinkCase {"custom_scheme", "ms-settings:privacy", {"settings"}, Kind::ignore}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ComposeSeedFor, TakesRecipientsCopiesAndSubjectButNoHiddenRecipientOrBody)
{
    // A link could use bcc to add a recipient the user does not notice, so the address given there
    // must not turn up in to or cc.
    const auto seed = composeSeedFor(QUrl(QStringLiteral("mailto:ann@example.com,bob@example.com?cc=cy@example.com&bcc="
                                                         "spy@evil.example&subject=Hello%20there&body=Wire")));
    EXPECT_EQ(seed.kind, DraftKind::fresh);
    EXPECT_EQ(seed.to, (QStringList {"ann@example.com", "bob@example.com"}));
    EXPECT_EQ(seed.cc, QStringList {"cy@example.com"});
    EXPECT_EQ(seed.subject, QStringLiteral("Hello there"));
    EXPECT_TRUE(seed.quoted.isEmpty());
}

TEST(LinkHoverText, ShowsTheWholeTarget)
{
    // The escape %2F stays encoded, so the user sees the address as it will be opened.
    EXPECT_EQ(linkHoverText(QUrl(QStringLiteral("https://evil.example/login?next=%2F"))),
        QStringLiteral("https://evil.example/login?next=%2F"));
}

#ifdef Q_OS_UNIX
// What this process writes to its standard error while alive.
class CapturedStandardError {
public:
    // Points descriptor 2 at the temporary file. Working on the descriptor and not on the stream
    // also catches output from child processes that inherit it. The flush comes first so that text
    // already buffered still goes to the real standard error.
    CapturedStandardError()
    {
        EXPECT_TRUE(m_file.open());
        std::fflush(stderr);
        m_saved = dup(STDERR_FILENO);
        dup2(m_file.handle(), STDERR_FILENO);
    }
    ~CapturedStandardError() { restore(); }

    // Ends the capture and returns what was written. The duplicated descriptor shares its file
    // offset with m_file, and the writes have moved it to the end, hence the seek before reading.
    QByteArray text()
    {
        restore();
        m_file.seek(0);
        return m_file.readAll();
    }

private:
    // Runs from both text() and the destructor; m_saved is -1 once the descriptor is restored,
    // which makes the second call do nothing. The flush must precede dup2, or buffered text would
    // miss the file.
    void restore()
    {
        if (m_saved >= 0) {
            std::fflush(stderr);
            dup2(m_saved, STDERR_FILENO);
            close(m_saved);
            m_saved = -1;
        }
    }

    QTemporaryFile m_file;
    int m_saved = -1;
};

TEST(OpenWithSystem, PrintsNeitherTheAddressNorThePath)
{
    CapturedStandardError captured;
    openWithSystem(QUrl(QStringLiteral("https://printed-host.example/secret-path")));
    openWithSystem(QUrl::fromLocalFile(QStringLiteral("/nonexistent/printed-attachment.pdf")));
    // Restores standard error before the checks below, so a failure report is not captured itself.
    const QByteArray printed = captured.text();
    EXPECT_FALSE(printed.contains("printed-host")) << printed.toStdString();
    EXPECT_FALSE(printed.contains("printed-attachment")) << printed.toStdString();
}
#endif

} // namespace
} // namespace ostrel
