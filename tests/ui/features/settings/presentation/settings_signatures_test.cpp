/*
 * Follows signatures from the in-memory mail store to the one-line summaries on the settings card,
 * through the edit dialog and back into the store. Accounts and signatures are stored before the
 * page is shown, and the summaries are then waited for, as they arrive through the event loop. The
 * preview and the growing field are tested on a dialog that stands alone, without card or store.
 * The last test covers the fixed texts of the privacy card.
 */
#include "core/theme/list_tile.h"
#include "features/mail/presentation/reader/mail_body_view.h"
#include "features/settings/presentation/privacy_card.h"
#include "features/settings/presentation/signature_dialog.h"
#include "features/settings/presentation/signature_preview.h"
#include "features/settings/presentation/signatures_card.h"
#include "ui/features/settings/presentation/settings_fixture.h"

#include <QFrame>
#include <QLayout>
#include <QPlainTextEdit>
#include <QTextDocument>

namespace ostrel {
namespace {

using testing::buttonNamed;
using testing::settle;

const QString kAnn = QStringLiteral("ann@example.test");
const QString kBob = QStringLiteral("bob@example.test");

class SignaturesCardTest : public testing::SettingsScreenTest {
protected:
    // Registers each account before setting its signature, since the signature belongs to it. A
    // signature of nullopt stands for none at all, which is not the same as one without text.
    void connectAccounts(const QList<std::pair<QString, std::optional<QString>>>& accounts)
    {
        for (const auto& [account, signature] : accounts) {
            testing::await(store->registerAccount(account, QStringLiteral("imap_smtp")));
            testing::await(store->setSignature(account, signature));
        }
    }

    SignaturesCard* card() const { return screen->signaturesCard(); }

    QStringList subtitles() const
    {
        QStringList lines;
        for (auto* line : card()->lines()) {
            lines.append(line->subtitle());
        }
        return lines;
    }

    // Waits until the lines under the accounts read `expected`.
    bool showsSubtitles(const QStringList& expected)
    {
        // Compares the whole list, so it waits for the right number of lines as well as for their
        // texts. Gives up with false after five seconds.
        return testing::settleUntil([this, expected] { return subtitles() == expected; });
    }

    // Clicks the button inside the line titled `account`, so other mailboxes' Edit buttons are
    // left alone. If no line matches, nothing is clicked and the result is null unless a dialog
    // was already open.
    SignatureDialog* edit(const QString& account)
    {
        for (auto* line : card()->lines()) {
            if (line->title() == account) {
                buttonNamed(line, QStringLiteral("Edit"))->click();
                settle();
            }
        }
        return card()->findChild<SignatureDialog*>();
    }

    std::optional<QString> storedSignature(const QString& account)
    {
        return testing::await(store->signatureOf(account));
    }
};

TEST_F(SignaturesCardTest, WithoutMailboxesItSaysHowSignaturesWork)
{
    showScreen();
    settle();
    // The hint for an empty list is itself a line, so there is one line and not none.
    ASSERT_EQ(card()->lines().size(), 1);
    EXPECT_EQ(card()->lines().first()->title(), QStringLiteral("No mailboxes connected"));
    EXPECT_EQ(card()->lines().first()->subtitle(),
              QStringLiteral("Connect a mailbox, then give each address its own signature. HTML welcome, previewed as "
                             "you type."));
    EXPECT_EQ(buttonNamed(card(), QStringLiteral("Edit")), nullptr);
}

TEST_F(SignaturesCardTest, EachMailboxShowsTheFirstLineOfItsSignatureWithOneDividerBetween)
{
    // "Ann" in bold and " Example" share a paragraph and make up one line of text; "Research"
    // starts the next and is left out.
    connectAccounts({{kAnn, QStringLiteral("<p><b>Ann</b> Example</p><p>Research</p>")}, {kBob, std::nullopt}});
    showScreen();
    EXPECT_TRUE(showsSubtitles({QStringLiteral("Ann Example"), QStringLiteral("No signature")}));

    const auto lines = card()->lines();
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0]->title(), kAnn);
    EXPECT_EQ(lines[1]->title(), kBob);
    // Direct children only, because QLabel is a QFrame too and the labels inside the lines would
    // be counted as dividers.
    const auto dividers = card()->content()->findChildren<QFrame*>(Qt::FindDirectChildrenOnly);
    ASSERT_EQ(dividers.size(), 1);
    // The layout holds the first line at 0, the divider at 1 and the second line at 2.
    EXPECT_EQ(card()->content()->layout()->indexOf(dividers.first()), 1) << "between the two lines, none above";
}

TEST_F(SignaturesCardTest, ASummaryIsTheFirstLineOfTheSignaturesText)
{
    // Both a line break and the end of a block close the first line, and entities are decoded:
    // "&amp;" reads "&". An image alone has no text and gives an empty summary, while only a
    // missing signature gets the words "No signature".
    const std::vector<std::pair<std::optional<QString>, QString>> cases = {
        {std::nullopt, QStringLiteral("No signature")},
        {QStringLiteral("<img src=\"https://example.test/logo.png\">"), QString()},
        {QStringLiteral("Ann<br>Head of Research"), QStringLiteral("Ann")},
        {QStringLiteral("<div>Ann &amp; Bob</div><div>Studio</div>"), QStringLiteral("Ann & Bob")},
    };
    for (const auto& [signature, summary] : cases) {
        EXPECT_EQ(SignaturesCard::summaryOf(signature), summary)
            << signature.value_or(QStringLiteral("(none)")).toStdString();
    }
}

TEST_F(SignaturesCardTest, ALoneImageGivesAnEmptySubtitleNotNoSignature)
{
    connectAccounts({{kAnn, QStringLiteral("<img src=\"https://example.test/logo.png\">")}});
    showScreen();
    // A list of one empty text, so the line must be there with nothing under its title.
    EXPECT_TRUE(showsSubtitles({QString()}));
}

// One way of leaving the dialog. `stored` is what the store must hold afterwards, nullopt meaning
// that the signature is gone, and `summary` is what the card must then show.
struct EditCase {
    friend void PrintTo(const EditCase& value, std::ostream* out) { *out << value.name; }

    std::string name;
    QString button;
    QString typed;
    std::optional<QString> stored;
    QString summary;
};

class SignatureEdits : public SignaturesCardTest, public ::testing::WithParamInterface<EditCase> {};

TEST_P(SignatureEdits, StoreExactlyWhatTheDialogSays)
{
    // Two lines of text, so the summary "Ann" differs from what the field must show.
    const QString before = QStringLiteral("<b>Ann</b><br>Old title");
    connectAccounts({{kAnn, before}});
    showScreen();
    ASSERT_TRUE(showsSubtitles({QStringLiteral("Ann")}));

    auto* dialog = edit(kAnn);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Signature for ") + kAnn);
    // The field holds the HTML source as stored, not its rendering.
    EXPECT_EQ(dialog->field()->toPlainText(), before);
    dialog->field()->setPlainText(GetParam().typed);
    buttonNamed(dialog, GetParam().button)->click();
    settle();

    EXPECT_TRUE(showsSubtitles({GetParam().summary}));
    EXPECT_EQ(card()->findChild<SignatureDialog*>(), nullptr);
    // The summary alone cannot tell saving from cancelling, as both rows end with "Ann"; the
    // stored text can.
    EXPECT_EQ(storedSignature(kAnn), GetParam().stored);
}

// The save row keeps its leading blank and trailing newline, so nothing is trimmed, yet a text of
// blanks only counts as removal. Removing and cancelling both ignore what was typed: the first
// clears the signature, the second leaves the old one.
INSTANTIATE_TEST_SUITE_P(
    Cases, SignatureEdits,
    ::testing::Values(
        EditCase{"save", "Save", " <i>Ann</i><br>New title \n", QStringLiteral(" <i>Ann</i><br>New title \n"), "Ann"},
        EditCase{"saveBlankRemoves", "Save", "  \n ", std::nullopt, "No signature"},
        EditCase{"remove", "Remove signature", "<b>typed but removed</b>", std::nullopt, "No signature"},
        EditCase{"cancel", "Cancel", "<b>typed but cancelled</b>", QStringLiteral("<b>Ann</b><br>Old title"), "Ann"}),
    [](const auto& info) { return info.param.name; });

TEST_F(SignaturesCardTest, ThePreviewFollowsEveryKeystrokeAndRendersImagesAsNothing)
{
    SignatureDialog dialog(kAnn, QString());
    auto* preview = dialog.preview();
    dialog.show();
    settle();
    EXPECT_TRUE(preview->emptyLine()->isVisible());
    EXPECT_EQ(preview->emptyLine()->text(), QStringLiteral("No signature."));

    QTest::keyClicks(dialog.field(), QStringLiteral("<b>Ann</b>"));
    EXPECT_FALSE(preview->emptyLine()->isVisible());
    EXPECT_EQ(preview->rendering()->toPlainText(), QStringLiteral("Ann"));
    // The exclamation mark after the image shows that the text goes on while the image leaves no
    // trace in it.
    QTest::keyClicks(dialog.field(), QStringLiteral("<img src=\"https://tracker.example/p.gif\">!"));
    EXPECT_EQ(preview->rendering()->toPlainText(), QStringLiteral("Ann!"));
    EXPECT_FALSE(preview->rendering()->document()->toHtml().contains(QStringLiteral("img"))) << "no image element";
    EXPECT_EQ(preview->rendering()->refusedResources(), 0) << "nothing was even asked for";

    // Blanks alone count as no signature here too. The check follows without running the event
    // loop, so the preview has to update within the call.
    dialog.field()->setPlainText(QStringLiteral("   "));
    EXPECT_TRUE(preview->emptyLine()->isVisible());
}

TEST_F(SignaturesCardTest, TheFieldGrowsFromFourToEightLines)
{
    SignatureDialog dialog(kAnn, QString());
    dialog.show();
    settle();
    // An empty field is four lines high. The checks compare differences in height, so frame and
    // margins cancel out: six lines add two, and twelve add only four because growth stops at
    // eight. Heights are read straight after setting the text, so the field must resize at once.
    const int fourLines = dialog.field()->height();
    dialog.field()->setPlainText(QStringLiteral("1\n2\n3\n4\n5\n6"));
    const int sixLines = dialog.field()->height();
    dialog.field()->setPlainText(QStringLiteral("1\n2\n3\n4\n5\n6\n7\n8\n9\n10\n11\n12"));
    const int manyLines = dialog.field()->height();
    const int line = dialog.field()->fontMetrics().lineSpacing();

    EXPECT_EQ(sixLines - fourLines, 2 * line);
    EXPECT_EQ(manyLines - fourLines, 4 * line) << "eight lines at most, then it scrolls";
}

TEST_F(SignaturesCardTest, ThePrivacyCardHoldsThreeFixedStatements)
{
    showScreen();
    QStringList titles;
    for (auto* item : screen->privacyCard()->findChildren<ListTile*>()) {
        titles.append(item->title());
        // The tiles are plain statements: none may react to a click, and the card holds no buttons
        // either.
        EXPECT_FALSE(item->isClickable());
    }
    EXPECT_EQ(titles, (QStringList{QStringLiteral("Your mail lives here"), QStringLiteral("AI is opt-in, per action"),
                                   QStringLiteral("Trackers are unwelcome")}));
    EXPECT_TRUE(screen->privacyCard()->findChildren<QPushButton*>().isEmpty());
}

} // namespace
} // namespace ostrel
