// The compose window's fields and sending: replies, the sender list and its
// signatures, sending with undo.

#include "composer_fixture.h"
#include "core/theme/elided_label.h"
#include "features/composer/presentation/composer_form.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QUrl>
#include <algorithm>

using namespace std::chrono_literals;

namespace ostrel {
namespace {

using testing::await;
using testing::ComposerSheetTest;
using testing::kAnn;
using testing::kBob;
using testing::kCarl;
using testing::replySeed;
using testing::settle;

TEST_F(ComposerSheetTest, AReplyStartsAboveTheQuotationAndKeepsItsThreading)
{
    connect({kAnn});
    auto* sheet = open(std::nullopt, replySeed());
    auto& form = *sheet->form();
    EXPECT_EQ(form.title()->text(), QStringLiteral("Reply"));
    EXPECT_EQ(form.to()->text(), QStringLiteral("zoe@example.test"));
    EXPECT_EQ(form.body()->toPlainText(), QStringLiteral("\n\n") + replySeed().quoted);
    EXPECT_EQ(form.body()->textCursor().position(), 0);

    await(sheet->dismiss());
    const auto saved = drafts();
    ASSERT_EQ(saved.size(), 1);
    EXPECT_EQ(saved.first().kind, DraftKind::reply);
    EXPECT_EQ(saved.first().inReplyTo, QStringLiteral("m-1"));
    EXPECT_EQ(saved.first().rfcReferences, QStringList {QStringLiteral("<m1@example.test>")});
}

TEST_F(ComposerSheetTest, TheFromListShowsOnlyWithSeveralMailboxesAndSignaturesFollowTheSender)
{
    connect({kAnn, kBob, kCarl}, {{kBob, QStringLiteral("<b>Bob</b><br>Sales")}});
    auto* sheet = open();
    auto& form = *sheet->form();
    EXPECT_TRUE(form.fromRow()->isVisibleTo(sheet));
    EXPECT_EQ(sheet->sender(), kAnn);
    EXPECT_FALSE(form.signatureRow()->isVisibleTo(sheet)) << "Ann has no signature";

    form.from()->setCurrentIndex(1);
    Q_EMIT form.from()->activated(1);
    settle();
    EXPECT_EQ(sheet->sender(), kBob);
    ASSERT_TRUE(form.signatureRow()->isVisibleTo(sheet));
    EXPECT_EQ(form.signatureText()->text(), QStringLiteral("Include signature · Bob"));

    type(form.subject(), QStringLiteral("Hi"));
    await(sheet->dismiss());
    ASSERT_EQ(drafts(kBob).size(), 1);
    EXPECT_TRUE(drafts(kBob).first().includeSignature);
}

TEST_F(ComposerSheetTest, WithOneMailboxThereIsNoFromList)
{
    connect({kAnn});
    auto* sheet = open();
    EXPECT_FALSE(sheet->form()->fromRow()->isVisibleTo(sheet));
    EXPECT_EQ(sheet->sender(), kAnn);
    EXPECT_TRUE(sheet->form()->send()->isEnabled());
}

TEST_F(ComposerSheetTest, SendRefusesWithoutAMailboxOrARecipient)
{
    auto* sheet = open();
    EXPECT_FALSE(sheet->form()->send()->isEnabled());
    sheet->send();
    EXPECT_EQ(sheet->form()->error()->text(), QStringLiteral("Connect a mailbox before sending."));
    await(sheet->dismiss());

    connect({kAnn});
    sheet = open();
    type(sheet->form()->to(), QStringLiteral(", ;"));
    sheet->form()->send()->click();
    settle();
    EXPECT_EQ(sheet->form()->error()->text(), QStringLiteral("Add at least one recipient."));
    EXPECT_TRUE(drafts().isEmpty());
}

TEST_F(ComposerSheetTest, SendQueuesForTheRecipientsGivenAndUndoInTimeKeepsADraft)
{
    connect({kAnn});
    auto* sheet = open();
    type(sheet->form()->to(), QStringLiteral("ann, ;"));
    type(sheet->form()->subject(), QStringLiteral("Hello"));
    QPointer<ComposerSheet> alive = sheet;
    sheet->form()->send()->click();
    settle();

    EXPECT_FALSE(alive) << "the sheet closes after queueing";
    const auto queued = drafts();
    ASSERT_EQ(queued.size(), 1);
    EXPECT_EQ(queued.first().status, draft_statuses::outbox);
    EXPECT_EQ(queued.first().to, QStringList {QStringLiteral("ann")});
    auto* notice = noticeBar();
    ASSERT_NE(notice, nullptr);
    EXPECT_EQ(notice->findChild<QLabel*>()->text(), QStringLiteral("Sending in 10 seconds…"));
    EXPECT_NE(notice->findChild<QWidget*>(QStringLiteral("messageBarClose")), nullptr) << "the notice lasts";

    timers->advance(5s);
    notice->findChild<QPushButton*>(QStringLiteral("messageBarAction"))->click();
    settle();
    clock->set(clock->now().addSecs(11));
    timers->advance(6s);
    settle();

    EXPECT_TRUE(server->sent.isEmpty());
    const auto kept = drafts();
    ASSERT_EQ(kept.size(), 1);
    EXPECT_EQ(kept.first().status, draft_statuses::draft);
    EXPECT_FALSE(kept.first().sendAfter);
}

TEST_F(ComposerSheetTest, UndoAfterTheMessageWentOutChangesNothing)
{
    connect({kAnn});
    auto* sheet = open();
    type(sheet->form()->to(), QStringLiteral("zoe@example.test"));
    const QString id = sheet->draftId();
    sheet->send();
    settle();
    QPointer<QPushButton> undo = noticeBar()->findChild<QPushButton*>(QStringLiteral("messageBarAction"));
    clock->set(clock->now().addSecs(11));
    timers->advance(10s);
    settle();
    ASSERT_EQ(server->sent.size(), 1);

    // The notice says so and offers no Undo any more; an Undo that still
    // reaches the engine changes nothing.
    EXPECT_FALSE(undo);
    EXPECT_EQ(noticeBar()->findChild<QLabel*>()->text(), QStringLiteral("Sent"));
    await(mail->cancelSend(kAnn, id));
    EXPECT_EQ(server->sent.size(), 1);
    EXPECT_TRUE(drafts().isEmpty());
}

} // namespace
} // namespace ostrel
