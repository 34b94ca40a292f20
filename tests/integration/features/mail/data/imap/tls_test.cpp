// Certificates are checked before any credential is sent: a server with a
// certificate nobody vouches for, or one made out to another host, gets the
// handshake and then not a single byte. A server that never finishes the
// handshake is given up on at the connection limit.

#include "core/errors/mail_server_exception.h"
#include "core/errors/tls_verification_exception.h"
#include "features/mail/data/imap/libetpan_imap_session.h"
#include "support/mail_servers.h"
#include "support/await.h"
#include "support/loopback_tls_server.h"

#include <gtest/gtest.h>

namespace ostrel {
namespace {

using testing::await;
using testing::LoopbackTlsServer;

ImapConfig configFor(const LoopbackTlsServer& server)
{
    auto config = testing::testImapConfig(u"ann"_qs);
    config.imapPort = server.port();
    config.smtpPort = server.port();
    return config;
}

struct Refusal {
    const char* certificate;
    const char* reason;
};

class TlsRefusalTest : public ::testing::TestWithParam<Refusal> {
protected:
    QObject owner;
    LoopbackTlsServer* server = LoopbackTlsServer::serving(QString::fromLatin1(GetParam().certificate), &owner);
};

TEST_P(TlsRefusalTest, ImapLoginIsNeverSent)
{
    LibetpanImapSession session(configFor(*server), testing::testConnectionSettings());
    try {
        await(session.selectInbox());
        FAIL() << "logged in to an untrusted server";
    } catch (const TlsVerificationException& error) {
        EXPECT_TRUE(error.message().contains(QLatin1String(GetParam().reason))) << error.text().toStdString();
    }
    await(session.close());

    ASSERT_TRUE(server->waitUntilClientsLeave());
    EXPECT_EQ(server->handshakes(), 1);
    EXPECT_EQ(server->bytesAfterHandshake(), 0);
}

TEST_P(TlsRefusalTest, SmtpAuthIsNeverSent)
{
    LibetpanImapSession session(configFor(*server), testing::testConnectionSettings());
    EXPECT_THROW(await(session.sendMessage(DraftMessage{.to = {u"bob@example.test"_qs}, .plainText = u"Hi"_qs},
                                           u"ann@example.test"_qs)),
                 TlsVerificationException);
    await(session.close());

    ASSERT_TRUE(server->waitUntilClientsLeave());
    EXPECT_EQ(server->handshakes(), 1);
    EXPECT_EQ(server->bytesAfterHandshake(), 0);
}

INSTANTIATE_TEST_SUITE_P(Certificates, TlsRefusalTest,
                         ::testing::Values(Refusal{"untrusted", "not trusted"}, Refusal{"elsewhere", "not trusted"},
                                           Refusal{"clientonly", "not trusted"}),
                         [](const auto& info) { return std::string(info.param.certificate); });

TEST(TlsHandshakeLimit, AServerThatNeverAnswersIsGivenUp)
{
    QObject owner;
    auto* server = LoopbackTlsServer::stalling(&owner);
    LibetpanImapSession session(configFor(*server), testing::testConnectionSettings(std::chrono::seconds(1)));

    try {
        await(session.selectInbox());
        FAIL() << "a silent server answered";
    } catch (const MailServerException& error) {
        EXPECT_TRUE(error.text().contains(u"TLS handshake")) << error.text().toStdString();
    }
    await(session.close());
    EXPECT_EQ(server->connections(), 1);
}

// Writing to a connection the server has reset raises SIGPIPE on Linux,
// which would end the whole program; it must end as an error of this one
// operation instead, and closing afterwards must not crash either.
TEST(ServerGoneAway, IsAnErrorNotACrash)
{
    QObject owner;
    auto* server = LoopbackTlsServer::hangingUpAfterLogin(&owner);
    LibetpanImapSession session(configFor(*server), testing::testConnectionSettings());

    EXPECT_THROW(await(session.selectInbox()), MailServerException);
    for (int attempt = 0; attempt < 3; ++attempt) {
        EXPECT_THROW(await(session.setSeen(1, true)), MailServerException);
    }
    await(session.close());
}

TEST(TlsTrust, WithoutTheTestCaEvenTheRealServerIsRefused)
{
    // Production trust (the system's store only) does not know the test CA.
    LibetpanImapSession session(testing::testImapConfig(u"ann"_qs), MailConnectionSettings{});
    EXPECT_THROW(await(session.selectInbox()), TlsVerificationException);
    await(session.close());
}

} // namespace
} // namespace ostrel
