#include "features/mail/presentation/reader/mail_body_view.h"
#include "support/recording_http_server.h"

#include <QString>

#include <gtest/gtest.h>

namespace ostrel {
namespace {

// Mail that tries every way of fetching something while it is shown.
QString hostileMail(const testing::RecordingHttpServer& server)
{
    const auto at = [&server](const char* path) { return QString::fromStdString(server.address(path)); };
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

    EXPECT_TRUE(view.toPlainText().contains(QStringLiteral("Hello")));
    EXPECT_EQ(view.refusedResources(), 0);
    EXPECT_TRUE(server.requests().empty());
}

TEST(MailBodyView, RefusesResourcesEvenForUnsanitisedHtml)
{
    testing::RecordingHttpServer server;
    MailBodyView view;
    view.setHtml(hostileMail(server));
    render(view);

    EXPECT_GT(view.refusedResources(), 0);
    EXPECT_TRUE(server.requests().empty());
}

} // namespace
} // namespace ostrel
