#pragma once

#include "core/async/run_on_worker.h"
#include "core/errors/mail_server_exception.h"
#include "features/mail/domain/imap_config.h"
#include "support/await.h"
#include "support/loopback_tls_server.h"
#include "support/retry_advice_printer.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <ostream>
#include <string>

namespace ostrel::testing {

inline const QString kWireUser = QStringLiteral("ann@example.test");
inline const QString kWirePassword = QStringLiteral("not-a-real-password");
// Answers come at once; the margin is for a loaded machine.
inline constexpr std::chrono::seconds kWireReadLimit{5};

// One row of a table of conversations with a scripted server: what the
// server says and expects, what the client does (blocking; it runs on a
// worker thread while the server answers on this one), and how that ends for
// the client: a summary of its result, or "error: " and the error's text.
template <typename Client>
struct WireCase {
    std::string name;
    QList<ServerScript> conversations;
    std::function<QString(Client&)> run;
    QString outcome;
    // How long the client waits for each read; short only where a row waits it out.
    std::chrono::seconds readLimit = kWireReadLimit;

    friend void PrintTo(const WireCase& wireCase, std::ostream* out) { *out << wireCase.name; }
};


// IMAP and SMTP both on the scripted server's port.
inline ImapConfig configFor(const LoopbackTlsServer& server)
{
    return ImapConfig{.email = kWireUser,
                      .imapHost = QStringLiteral("127.0.0.1"),
                      .imapPort = server.port(),
                      .username = kWireUser,
                      .password = kWirePassword,
                      .smtpPort = server.port()};
}

// The client's outcome of `run` on a worker thread.
inline QString outcomeOnWorker(const std::function<QString()>& run)
{
    try {
        return await(runOnWorker(run));
    } catch (const MailServerException& error) {
        return QStringLiteral("error: ") + error.text();
    }
}

struct MailFailure {
    QString text;
    RetryAdvice advice;
};

// The failure of `run` on a worker thread; an empty text when it succeeded.
inline MailFailure failureOnWorker(const std::function<void()>& run)
{
    try {
        await(runOnWorker(run));
    } catch (const MailServerException& error) {
        return {error.text(), error.retryAdvice()};
    }
    return {};
}

// Once the client is gone: every script was played to its end, and nothing
// arrived that a script did not expect.
inline void expectScriptsPlayed(LoopbackTlsServer& server)
{
    ASSERT_TRUE(server.waitUntilClientsLeave());
    EXPECT_EQ(server.scriptFailures(), QStringList());
}

} // namespace ostrel::testing
