// Text from mail that looks like HTML, in every widget that shows such text:
// it is shown as written and makes Qt fetch nothing.
#include "core/text/invisible_characters.h"
#include "core/theme/elided_label.h"
#include "core/theme/message_bar.h"
#include "core/theme/plain_tool_tip.h"
#include "features/mail/presentation/engine/attachment_files.h"
#include "features/mail/presentation/palette/command_palette.h"
#include "features/mail/presentation/reader/attachment_chips.h"
#include "features/mail/presentation/reader/conversation_view.h"
#include "features/mail/presentation/reader/reader_content.h"
#include "features/mail/presentation/screening/sender_card.h"
#include "mail_screen_fixture.h"
#include "support/event_loop_waits.h"
#include "support/qt_printers.h"

#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTextDocument>
#include <functional>

namespace ostrel {
namespace {

using testing::settle;
using testing::stored;

// Records every resource a text document asks for (an <img>, a style
// sheet) before Qt would read it from disk.
class ResourceSpy {
public:
    ResourceSpy()
    {
        QTextDocument::setDefaultResourceProvider([this](const QUrl& url) {
            requested << url;
            return QVariant();
        });
    }
    ~ResourceSpy() { QTextDocument::setDefaultResourceProvider({}); }

    QList<QUrl> requested;
};

// Whether a picture shows the red image the hostile texts name: proof that
// Qt read the file (a read that the resource spy does not see, since Qt
// reads local paths past it).
bool showsRed(const QImage& picture)
{
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            if (picture.pixelColor(x, y) == QColor(Qt::red)) {
                return true;
            }
        }
    }
    return false;
}

// Whether `text` in a label that guesses its format, as a tool tip does,
// shows the red image.
bool readsAFile(const QString& text)
{
    QLabel guessing(text);
    guessing.adjustSize();
    return showsRed(guessing.grab().toImage());
}

// How Qt shows a tool tip: a label that renders it as HTML when it looks so.
QString renderedToolTip(const QString& toolTip)
{
    EXPECT_FALSE(readsAFile(toolTip)) << toolTip.toStdString();
    if (!Qt::mightBeRichText(toolTip)) {
        return toolTip;
    }
    QTextDocument document;
    document.setHtml(toolTip);
    return document.toPlainText();
}

// The texts the widgets show: labels' texts and elided labels' texts.
QStringList shownTexts(const QWidget& root)
{
    QStringList texts;
    for (const auto* label : root.findChildren<QLabel*>()) {
        texts << label->text();
    }
    // ElidedLabel has no meta-object of its own, so findChildren cannot pick it.
    for (const auto* widget : root.findChildren<QWidget*>()) {
        if (const auto* label = dynamic_cast<const ElidedLabel*>(widget)) {
            texts << label->text();
        }
    }
    return texts;
}

QCoro::Task<QList<StoredMessage>> found(StoredMessage message)
{
    co_return QList<StoredMessage> {message};
}

struct Builder {
    const char* name;
    // Builds the widget showing `message` (its subject, sender's name and
    // one attachment named by the hostile text) inside `host`.
    std::function<void(QWidget& host, const InboxContext& context, const StoredMessage& message)> build;
    // Attachment names lose their invisible characters before they are shown.
    bool showsCleanedName = false;
};

const QList<Builder>& builders()
{
    static const QList<Builder> kBuilders {
        {"reader",
            [](QWidget& host, const InboxContext& context, const StoredMessage& message) {
                new ReaderContent(context, message, ReaderActions {}, &host);
            }},
        {"conversation",
            [](QWidget& host, const InboxContext& context, const StoredMessage& message) {
                auto* view = new ConversationView(context, message, ReaderActions {}, &host);
                testing::waitUntil([view] { return view->isLoaded(); });
            }},
        {"attachment_chip",
            [](QWidget& host, const InboxContext&, const StoredMessage& message) {
                new AttachmentChip(
                    MailAttachment {.id = QStringLiteral("a1"), .filename = message.subject.value_or(QString())},
                    &host);
            },
            true},
        {"message_bar",
            [](QWidget& host, const InboxContext&, const StoredMessage& message) {
                showMessageBar(&host, message.subject.value_or(QString()), MessageBarOptions {.persist = true});
            }},
        {"screening_card",
            [](QWidget& host, const InboxContext&, const StoredMessage& message) {
                new SenderCard(message, RiskFlags {}, &host);
            }},
        {"command_palette",
            [](QWidget& host, const InboxContext&, const StoredMessage& message) {
                auto* palette = showCommandPalette(
                    &host, [message](const QString&) { return found(message); }, [](const StoredMessage&) {});
                palette->field()->setText(QStringLiteral("invoice"));
                testing::waitUntil([palette] { return !palette->rows().isEmpty(); });
            }},
    };
    return kBuilders;
}

struct HostileCase {
    const char* name;
    // %1 is the path of a real image on disk.
    QString text;
};

const HostileCase kHostileTexts[] = {
    {"local_image", QStringLiteral("<img src=\"%1\">Invoice")},
    {"file_url_image", QStringLiteral("<img src=\"file://%1\"> Invoice")},
    {"unc_image", QStringLiteral("Invoice <img src=\"file://fileserver/share/x.png\">")},
    {"bold", QStringLiteral("<b>Urgent</b> invoice")},
    {"entity", QStringLiteral("Tom &lt;tom@example.com&gt; invoice")},
    {"bidi_override", QStringLiteral("invoice\u202Efdp.exe")},
};

// A red image on disk that the hostile texts name.
class HostileTextChecks : public testing::MailScreenTest {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_images.isValid());
        m_image = QDir(m_images.path()).filePath(QStringLiteral("local.png"));
        QImage pixel(16, 16, QImage::Format_RGB32);
        pixel.fill(Qt::red);
        ASSERT_TRUE(pixel.save(m_image));
    }

    QTemporaryDir m_images;
    QString m_image;
};

class HostileText : public HostileTextChecks, public ::testing::WithParamInterface<std::tuple<Builder, HostileCase>> {
protected:
    QString hostileText() const
    {
        QString text = std::get<1>(GetParam()).text;
        return text.replace(QStringLiteral("%1"), m_image);
    }
};

TEST_P(HostileText, IsShownAsWrittenAndFetchesNothing)
{
    const Builder& builder = std::get<0>(GetParam());
    const QString text = hostileText();
    StoredMessage message = stored(QStringLiteral("1"));
    message.subject = text;
    message.fromDisplay = text;
    message.preview = text;
    start({message});
    ResourceSpy spy;

    QWidget host;
    host.resize(900, 700);
    host.show();
    builder.build(host, context, message);
    settle();
    EXPECT_FALSE(showsRed(host.grab().toImage()));

    // Shown in the order written: without the direction override.
    const QString shown = builder.showsCleanedName ? shownAttachmentName(text) : withoutDirectionControls(text);
    EXPECT_TRUE(shownTexts(host).join(QLatin1Char('\n')).contains(shown))
        << shownTexts(host).join(QLatin1Char('|')).toStdString();
    for (const auto* label : host.findChildren<QLabel*>()) {
        EXPECT_EQ(label->textFormat(), Qt::PlainText) << label->text().toStdString();
    }
    bool tipShowsText = false;
    for (const auto* widget : host.findChildren<QWidget*>()) {
        if (!widget->toolTip().isEmpty()) {
            tipShowsText = tipShowsText || renderedToolTip(widget->toolTip()) == shown;
        }
    }
    const bool hasNameToolTip = builder.showsCleanedName || std::string(builder.name) == "command_palette";
    EXPECT_TRUE(tipShowsText || !hasNameToolTip) << "the tool tip shows the text as written";
    EXPECT_TRUE(spy.requested.isEmpty()) << spy.requested.value(0).toString().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Widgets, HostileText,
    ::testing::Combine(::testing::ValuesIn(builders()), ::testing::ValuesIn(kHostileTexts)),
    [](const auto& info) { return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name; });

// The checks see what a label left to guess its format fetches: without
// them the table above would pass however the widgets showed text.
TEST_F(HostileTextChecks, SeeWhatALabelThatGuessesItsFormatFetches)
{
    ResourceSpy spy;
    EXPECT_TRUE(readsAFile(QStringLiteral("<img src=\"%1\">").arg(m_image)));
    EXPECT_FALSE(readsAFile(QStringLiteral("<img src=\"file://fileserver/share/x.png\">")));
    EXPECT_FALSE(spy.requested.isEmpty());
}

TEST(PlainToolTip, ReadsBackAsWrittenAndAnEmptyTextRemovesIt)
{
    ResourceSpy spy;
    for (const QString& text : {QStringLiteral("<img src=\"/etc/hostname\">"), QStringLiteral("a &amp; b"),
             QStringLiteral("two  spaces\nand a line"), QStringLiteral("<b>bold</b>")}) {
        EXPECT_EQ(renderedToolTip(plainToolTipMarkup(text)), text);
    }
    EXPECT_TRUE(spy.requested.isEmpty());
    QWidget widget;
    setPlainToolTip(&widget, QStringLiteral("x"));
    setPlainToolTip(&widget, QString());
    EXPECT_TRUE(widget.toolTip().isEmpty());
}

} // namespace
} // namespace ostrel
