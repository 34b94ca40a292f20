/*
 * Sets up what a compose window needs so that typing, saving and sending run through the real
 * controller while storage, mail servers and time are in the test's hands. A test calls connect()
 * to register mailboxes, open() to put a sheet over the window, and then reads the outcome through
 * drafts(), the notice bar or the fake mail server. The controller and the queries work on the
 * same store and server. Clock and timers are two separate objects, so a test that lets time pass
 * for a delayed send has to move both. The ready-made draft and reply seed at the end are plain
 * values that a test may change before opening them.
 */
#pragma once

#include "core/net/http_client.h"
#include "core/storage/in_memory_secret_vault.h"
#include "features/composer/presentation/composer_sheet.h"
#include "features/mail/domain/draft_kind.h"
#include "features/mail/domain/draft_delivery_statuses.h"
#include "features/mail/domain/in_memory_message_store.h"
#include "features/platform/presentation/platform_compose_actions.h"
#include "support/await.h"
#include "support/event_loop_waits.h"
#include "support/manual_clock.h"
#include "support/manual_timers.h"
#include "support/recording_http_server.h"
#include "support/fake_mail_connections.h"

#include <QDir>
#include <QLineEdit>
#include <QWidget>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace ostrel::testing {

inline const QString kAnn = QStringLiteral("ann@example.test");
inline const QString kBob = QStringLiteral("bob@example.test");
inline const QString kCarl = QStringLiteral("carl@example.test");

// A real mail controller over an in-memory store and scripted servers, a
// window to open the compose window over, and the AI pieces, all on
// loopback services the tests choose.
class ComposerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Shown at a fixed size, because focus and isVisible() need a window on screen and some
        // tests send mouse events to fixed points.
        window.resize(900, 760);
        window.show();
    }

    void TearDown() override
    {
        // The controller is disposed first, and the events still waiting are then run while every
        // member it may use is alive.
        mail->dispose();
        settle();
    }

    // Registers `accounts`, with `signatures` for some, and restores the controller.
    void connect(const QStringList& accounts, const QHash<QString, QString>& signatures = {})
    {
        // The lambda is a coroutine that reads its captures through the temporary closure object.
        // That object lives until the end of this full expression, so the wait has to stay in the
        // same expression as the call.
        await([&]() -> QCoro::Task<void> {
            for (const auto& account : accounts) {
                co_await store->registerAccount(account, QStringLiteral("imap_smtp"));
            }
            for (auto it = signatures.begin(); it != signatures.end(); ++it) {
                co_await store->setSignature(it.key(), it.value());
            }
        }());
        // Comes after the registration, so that the restore finds the accounts and signatures
        // already in the store. Accounts are registered in the given order, and the tests expect
        // the first to be the default sender.
        await(mail->ensureRestored());
    }

    ComposerSheet* open(std::optional<LocalDraft> draft = {}, std::optional<ReplySeed> seed = {})
    {
        auto* sheet = ComposerSheet::open(&window, services(), std::move(draft), std::move(seed));
        // Lets the work that opening has queued finish, so the caller sees the sheet with its
        // fields filled.
        settle();
        return sheet;
    }

    // Built anew at every call from the members as they are then. A test that replaces the
    // controller or calls usePlatform() therefore has to do so before open().
    ComposerSheet::Dependencies services()
    {
        return ComposerSheet::Dependencies{
            .mail = mail,
            .queries = queries,
            .session = session,
            .ai =
                WritingAssistant::Dependencies{
                    .intelligence = intelligence,
                    .aiSettings = aiSettings,
                    .localModel = [this](const QString& endpoint) {
                        // Built for the endpoint it is asked for, but on the fixture's own HTTP
                        // client.
                        return std::make_shared<OllamaLocalProvider>(http, endpoint);
                    },
                },
            .actions = std::make_shared<PlatformComposeActions>(platform, session),
            .clock = clock,
            .timers = timers,
            .pickFiles = [this](QWidget*) { return pickedFiles; },
        };
    }

    // Reads straight from the in-memory store, so it shows what was really saved and not what a
    // sheet still holds.
    QList<LocalDraft> drafts(const QString& account = kAnn) { return await(store->draftsFor(account)); }

    QWidget* noticeBar() const { return window.findChild<QWidget*>(QStringLiteral("ostrelMessageBar")); }

    // Points the platform and AI clients at other services.
    void usePlatform(const QUrl& platformUrl, const QUrl& intelligenceUrl)
    {
        platform = std::make_shared<PlatformApi>(http, platformUrl);
        // The old session was made with the old platform client, so replacing the client alone
        // would leave the session talking to the former service.
        session = std::make_shared<SessionController>(platform, secrets, clock);
        intelligence = std::make_shared<IntelligenceApi>(http, intelligenceUrl);
    }

    // Members are initialised in the order written here, and later ones use earlier ones: the
    // controller needs the store, server, clock and timers, and the platform client needs the HTTP
    // client and its server's address. Moving a member up past what it uses would hand over an
    // unset pointer.
    QWidget window;
    std::shared_ptr<InMemoryMessageStore> store = std::make_shared<InMemoryMessageStore>();
    std::shared_ptr<FakeMailServer> server = std::make_shared<FakeMailServer>();
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    std::shared_ptr<ManualTimers> timers = std::make_shared<ManualTimers>();
    std::shared_ptr<MailController> mail = std::make_shared<MailController>(MailController::Dependencies {
        .store = fixedMessageStore(store),
        .connections = std::make_shared<FakeMailConnections>(server),
        .notifications = nullptr,
        .attachmentsBase = QDir::tempPath(),
        .clock = clock,
        .timers = timers,
    });
    // Wraps the same store and fake server as the controller, so queries see what the controller
    // writes.
    std::shared_ptr<MailQueries> queries
        = std::make_shared<MailQueries>(fixedMessageStore(store), std::make_shared<FakeMailConnections>(server));
    std::shared_ptr<HttpClient> http = std::make_shared<HttpClient>();
    std::shared_ptr<InMemorySecretVault> secrets = std::make_shared<InMemorySecretVault>();
    RecordingHttpServer platformServer;
    std::shared_ptr<PlatformApi> platform = std::make_shared<PlatformApi>(http, platformServer.origin());
    std::shared_ptr<SessionController> session = std::make_shared<SessionController>(platform, secrets, clock);
    std::shared_ptr<IntelligenceApi> intelligence = std::make_shared<IntelligenceApi>(http, platformServer.origin());
    std::shared_ptr<AiSettingsController> aiSettings = std::make_shared<AiSettingsController>(secrets);
    // What the file picker returns. The lambda in services() reads it at the time of the call, so
    // it can still be changed after the sheet is open.
    QStringList pickedFiles;
};

// The compose window's own tests.
class ComposerSheetTest : public ComposerTest {
protected:
    // Replaces the whole text instead of adding to it. QLineEdit::setText() emits textChanged but
    // not textEdited, so a sheet notices this typing only through the former.
    static void type(QLineEdit* field, const QString& text) { field->setText(text); }
};

// A draft as stored: to Zoe, with a file, saved at 8:00 on 2026-01-04.
inline LocalDraft storedDraft(const QString& status = draft_statuses::draft)
{
    // Only builds the value; a test that needs the draft in the store must save it. The id is
    // fixed, so two of these stand for the same draft.
    LocalDraft draft;
    draft.id = QStringLiteral("d-7");
    draft.accountId = kAnn;
    draft.to = {QStringLiteral("zoe@example.test")};
    draft.subject = QStringLiteral("Plans");
    draft.body = QStringLiteral("See you at nine.");
    draft.status = status;
    draft.includeSignature = false;
    draft.attachmentPaths = {QStringLiteral("/tmp/agenda.pdf")};
    draft.updatedAt = QDateTime(QDate(2026, 1, 4), QTime(8, 0));
    return draft;
}

// A reply to Zoe's message "m-1" in thread "t-1".
inline ReplySeed replySeed()
{
    // Kind and account are the fields that tests replace, to make a forward or a message of
    // another mailbox.
    return ReplySeed {
        .kind = DraftKind::reply,
        .accountId = kAnn,
        .to = {QStringLiteral("zoe@example.test")},
        .cc = {},
        .subject = QStringLiteral("Re: Plans"),
        .quoted = QStringLiteral("On 2026-01-04 at 8:00, zoe@example.test wrote:\n> Nine?"),
        .inReplyTo = QStringLiteral("m-1"),
        .threadRemoteId = QStringLiteral("t-1"),
        .rfcInReplyTo = QStringLiteral("<m1@example.test>"),
        .rfcReferences = {QStringLiteral("<m1@example.test>")},
        .forwardOf = std::nullopt,
    };
}

} // namespace ostrel::testing
