/*
 * Renders mail bodies that try to load things, and judges the outcome from outside: the requests a
 * recording server saw, the pixels painted, and the arguments of the link signal. Bodies go in
 * through setMailHtml or through plain setHtml, so that the cleaning done by the first and the
 * view's own refusal of resources are tested apart. A view is sized, shown and grabbed before it
 * is checked, because resources are asked for during layout and painting. The last part drives
 * followMailLink without a body view, from a table of targets, shown texts and expected outcomes.
 */
#include "features/mail/presentation/reader/mail_body_view.h"
#include "features/mail/presentation/reader/mail_link_follower.h"
#include "support/event_loop_waits.h"
#include "support/recording_http_server.h"

#include <QDir>
#include <QDialog>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QString>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextDocument>

#include <gtest/gtest.h>

namespace ostrel {
namespace {

// Mail that tries every way of fetching something while it is shown.
QString hostileMail(const testing::RecordingHttpServer& server)
{
    const auto at = [&server](const char* path) { return QString::fromStdString(server.address(path)); };
    // All addresses go into one arg() call, so they are filled in together: "%10" is read as the
    // tenth place, and a percent sign inside an address is not taken for another place. The
    // eleventh address stands only in an anchor, so a request for it would mean a link was
    // followed without a click.
    return QStringLiteral("<html><head><link rel=stylesheet href=\"%1\"><style>@import url(%2); "
                          "body { background: url(%3); }</style><base href=\"%4\"></head>"
                          "<body background=\"%5\"><p>Hello<img src=\"%6\" width=1 height=1>"
                          "<img srcset=\"%7 2x\"></p><table background=\"%8\"><tr><td>cell</td></tr></table>"
                          "<iframe src=\"%9\"></iframe><div style=\"background-image:url('%10')\">x</div>"
                          "<a href=\"%11\">link</a></body></html>")
        .arg(at("/style.css"), at("/import.css"), at("/background.png"), at("/base/"), at("/body.png"),
             at("/pixel.gif"), at("/srcset.png"), at("/table.png"), at("/frame.html"), at("/div.png"),
             at("/clicked-only"));
}

void render(MailBodyView& view)
{
    view.resize(640, 480);
    view.show();
    // Layout and painting ask the document for its resources synchronously.
    view.grab();
}

TEST(MailBodyView, ShowingHostileMailFetchesNothing)
{
    testing::RecordingHttpServer server;
    MailBodyView view;
    view.setMailHtml(hostileMail(server));
    render(view);

    // Rules out a body that fetched nothing only because all its content was dropped.
    EXPECT_TRUE(view.toPlainText().contains(QStringLiteral("Hello")));
    // Zero means the document did not even ask: setMailHtml removed the references, so the view
    // had nothing left to refuse.
    EXPECT_EQ(view.refusedResources(), 0);
    EXPECT_TRUE(server.requests().empty());
}

TEST(MailBodyView, RefusesResourcesEvenForUnsanitisedHtml)
{
    testing::RecordingHttpServer server;
    MailBodyView view;
    // setHtml takes the markup past the cleaning in setMailHtml, which leaves the view's own
    // refusal as the only barrier.
    view.setHtml(hostileMail(server));
    render(view);

    // The count has to be above zero to prove that the document did ask; only then does the empty
    // request list say something about the view. The exact number depends on which of the tags the
    // rich text engine acts on, so it is left open.
    EXPECT_GT(view.refusedResources(), 0);
    EXPECT_TRUE(server.requests().empty());
}

// A red image on disk, and the working directory moved beside it so that a
// relative path names it too.
class LocalImage : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_folder.isValid());
        // One solid colour, so that painted pixels can be compared exactly.
        QImage red(40, 40, QImage::Format_RGB32);
        red.fill(Qt::red);
        ASSERT_TRUE(red.save(path()));
        // The working directory belongs to the whole process, so the old one is kept for TearDown
        // to restore.
        m_previous = QDir::currentPath();
        QDir::setCurrent(m_folder.path());
    }
    // Runs before the members are destroyed, so the process has left the temporary folder by the
    // time QTemporaryDir deletes it.
    void TearDown() override { QDir::setCurrent(m_previous); }

    QString path() const { return QDir(m_folder.path()).filePath(QStringLiteral("red.png")); }

    // Every way of naming the image: a file URL, an absolute and a relative path.
    QString imagesHtml() const
    {
        return QStringLiteral("<p>Look<img src=\"%1\"><img src=\"%2\"><img src=\"red.png\"></p>")
            .arg(QUrl::fromLocalFile(path()).toString(), path());
    }

    // Stops at the first purely red pixel, so a single one of the three images getting through is
    // enough. Taking a QWidget lets the same check serve the plain browser and the mail body.
    static bool showsRed(QWidget& view)
    {
        view.resize(400, 300);
        view.show();
        const QImage shown = view.grab().toImage();
        for (int y = 0; y < shown.height(); ++y) {
            for (int x = 0; x < shown.width(); ++x) {
                if (shown.pixelColor(x, y) == QColor(Qt::red)) {
                    return true;
                }
            }
        }
        return false;
    }

private:
    QTemporaryDir m_folder;
    QString m_previous;
};

// The counterpart of the next test: with the same HTML and the same check, a plain QTextBrowser
// must show red. Otherwise a wrong path or a blind check would let the next test pass for no
// reason.
TEST_F(LocalImage, APlainTextBrowserReadsItSoTheCheckCanSeeIt)
{
    QTextBrowser browser;
    browser.setHtml(imagesHtml());
    EXPECT_TRUE(showsRed(browser));
}

TEST_F(LocalImage, TheMailBodyReadsNoLocalFileSanitisedOrNot)
{
    for (const bool sanitised : {true, false}) {
        // A new view each round, so nothing loaded or refused in the first can affect the second.
        MailBodyView view;
        if (sanitised) {
            view.setMailHtml(imagesHtml());
        } else {
            view.setHtml(imagesHtml());
        }
        EXPECT_FALSE(showsRed(view)) << (sanitised ? "sanitised" : "unsanitised");
        // The text must survive, so the missing red is due to the images and not to an empty body.
        EXPECT_TRUE(view.toPlainText().contains(QStringLiteral("Look")));
    }
}

// A body with a link whose text names one host while it leads to another.
class BodyLinks : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Both links share one target but show different texts, so a click on the first can be
        // checked for reporting the text of the second too.
        view.setMailHtml(QStringLiteral("<p>Please <a href=\"https://evil.example/login\">"
                                        "https://real-bank.example/login</a> today.</p>"
                                        "<p>Or <a href=\"https://evil.example/login\">here</a>.</p>"));
        view.resize(600, 300);
        view.show();
        view.grab();
    }

    // The middle of the first link, in viewport coordinates.
    QPoint firstLink() const
    {
        QTextCursor cursor(view.document());
        cursor.setPosition(static_cast<int>(view.toPlainText().indexOf(QStringLiteral("real-bank"))) + 2);
        return view.cursorRect(cursor).center();
    }

    // Goes to the viewport, which is where a text view receives its mouse events, and is delivered
    // before the call returns. `button` is the one that changed and `buttons` those still held, so
    // a press passes the left button twice while a release passes it once and then none.
    void send(QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons buttons)
    {
        const QPoint at = firstLink();
        QMouseEvent event(type, at, view.viewport()->mapToGlobal(at), button, buttons, Qt::NoModifier);
        QCoreApplication::sendEvent(view.viewport(), &event);
    }

    MailBodyView view;
};

TEST_F(BodyLinks, HoverShowsTheTargetAndAClickReportsItWithItsTexts)
{
    QSignalSpy activated(&view, &MailBodyView::linkActivated);
    send(QEvent::MouseMove, Qt::NoButton, Qt::NoButton);
    EXPECT_EQ(view.hoveredLinkText(), QStringLiteral("https://evil.example/login"));

    send(QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton);
    ASSERT_EQ(activated.count(), 1);
    EXPECT_EQ(activated[0][0].toUrl(), QUrl(QStringLiteral("https://evil.example/login")));
    // Every text shown for this target is reported, in document order, and not just the clicked
    // one.
    EXPECT_EQ(activated[0][1].toStringList(),
              (QStringList{QStringLiteral("https://real-bank.example/login"), QStringLiteral("here")}));
}

// One link to follow and what must come of it. Empty `browsed` and `composedTo` together mean that
// the link leads nowhere.
struct FollowCase {
    const char* name;
    const char* target;
    QStringList shownTexts;
    // Empty: no question is asked. Else the button pressed on it.
    QString answer;
    QList<QUrl> browsed;
    QStringList composedTo;
};

class FollowingLinks : public ::testing::TestWithParam<FollowCase> { };

TEST_P(FollowingLinks, OpenWebAndMailAndAskBeforeAnotherHostThanShown)
{
    QWidget parent;
    parent.resize(600, 400);
    parent.show();
    QList<QUrl> browsed;
    QStringList composedTo;
    InboxContext context;
    context.openBrowser = [&browsed](const QUrl& url) { browsed << url; };
    context.openComposer = [&composedTo](const std::optional<ReplySeed>& seed) {
        composedTo << seed.value_or(ReplySeed{}).to;
    };

    const QUrl target(QString::fromUtf8(GetParam().target));
    // Kept in a variable and not waited for at once: when a question is asked, the task cannot
    // finish until the test has pressed a button.
    auto following = followMailLink(&parent, context, target, GetParam().shownTexts);
    if (!GetParam().answer.isEmpty()) {
        QDialog* question = nullptr;
        ASSERT_TRUE(testing::waitUntil([&] {
            question = parent.findChild<QDialog*>(QStringLiteral("confirmation"));
            return question != nullptr && question->isVisible();
        }));
        // Accessible names are gathered along with the texts, so a host counts as named in either
        // place.
        QString text;
        for (const auto* label : question->findChildren<QLabel*>()) {
            text += label->accessibleName() + QLatin1Char(' ') + label->text();
        }
        EXPECT_TRUE(text.contains(QStringLiteral("real-bank.example"))) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("evil.example"))) << text.toStdString();
        for (auto* button : question->findChildren<QPushButton*>()) {
            if (button->text().startsWith(GetParam().answer)) {
                button->click();
                break;
            }
        }
    }
    // Also enforces the rows without an answer: nobody would press a button on an unexpected
    // question, so the task would stay unfinished and the wait would fail.
    ASSERT_TRUE(testing::waitUntil([&following] { return following.isReady(); }));
    EXPECT_EQ(browsed, GetParam().browsed);
    EXPECT_EQ(composedTo, GetParam().composedTo);
}

const QUrl kEvil(QStringLiteral("https://evil.example/login"));

// The first three rows share a target. "Sign in" names no host and opens at once, while a text
// naming another host asks first. The mailto row passes on the address without its query, and the
// file and javascript rows reach neither callback. Row names use underscores because GoogleTest
// allows only letters, digits and underscores there.
INSTANTIATE_TEST_SUITE_P(
    Links, FollowingLinks,
    ::testing::Values(
        FollowCase{"plain_words", "https://evil.example/login", {"Sign in"}, {}, {kEvil}, {}},
        FollowCase{"other_host_opened", "https://evil.example/login", {"https://real-bank.example/login"},
                   QStringLiteral("Open evil.example"), {kEvil}, {}},
        FollowCase{"other_host_cancelled", "https://evil.example/login", {"https://real-bank.example/login"},
                   QStringLiteral("Cancel"), {}, {}},
        FollowCase{"mailto", "mailto:ann@example.com?subject=Hi", {"Write to us"}, {}, {}, {"ann@example.com"}},
        FollowCase{"file", "file:///etc/passwd", {"passwd"}, {}, {}, {}},
        FollowCase{"javascript", "javascript:alert(1)", {"alert"}, {}, {}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace ostrel
