#pragma once

#include "core/async/worker_pool.h"
#include "core/net/tls_peer_verifier.h"
#include "features/mail/data/mime/mime_budget.h"

#include <chrono>
#include <memory>

namespace ostrel {

// How IMAP and SMTP connections are made: whose certificates are trusted,
// how long connecting, the TLS handshake and each later wait for the server
// may take, how long a whole operation may take (one IMAP session, one SMTP
// send, connecting included), how many bytes such an operation may read from
// its server, and the threads the blocking conversation runs
// on (the run shares one pool).
struct MailConnectionSettings {
    static constexpr std::chrono::seconds kDefaultTimeout{20};
    // Long enough to fetch the largest message read here (160 MB) at about
    // 2 Mbit/s, or to send one as large; a server that trickles bytes or
    // never ends its answer is given up after it.
    static constexpr std::chrono::minutes kDefaultImapOperationLimit{10};
    static constexpr std::chrono::minutes kDefaultSmtpSendLimit{10};
    // An IMAP operation fetches at most one whole message, and one larger
    // than MimeBudget allows is not fetched at all; the rest (greeting,
    // capabilities, a UID listing of a million messages) fits in the margin.
    static constexpr qint64 kDefaultImapReadLimit = MimeBudget::kMaxBytes + qint64(32) * 1024 * 1024;
    // SMTP replies are a few lines each.
    static constexpr qint64 kDefaultSmtpReadLimit = qint64(1) * 1024 * 1024;

    std::shared_ptr<const TlsPeerVerifier> verifier = std::make_shared<const TlsPeerVerifier>();
    std::chrono::seconds timeout = kDefaultTimeout;
    std::shared_ptr<WorkerPool> workers = std::make_shared<WorkerPool>();
    std::chrono::milliseconds imapOperationLimit = kDefaultImapOperationLimit;
    std::chrono::milliseconds smtpSendLimit = kDefaultSmtpSendLimit;
    qint64 imapReadLimit = kDefaultImapReadLimit;
    qint64 smtpReadLimit = kDefaultSmtpReadLimit;
};

} // namespace ostrel
