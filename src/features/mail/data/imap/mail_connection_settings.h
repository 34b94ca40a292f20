#pragma once

#include "core/async/worker_pool.h"
#include "core/net/tls_peer_verifier.h"

#include <chrono>
#include <memory>

namespace ostrel {

// How IMAP and SMTP connections are made: whose certificates are trusted and
// how long connecting, the TLS handshake and each later read may take, and
// the threads the blocking conversation runs on (the run shares one pool).
struct MailConnectionSettings {
    static constexpr std::chrono::seconds kDefaultTimeout{20};

    std::shared_ptr<const TlsPeerVerifier> verifier = std::make_shared<const TlsPeerVerifier>();
    std::chrono::seconds timeout = kDefaultTimeout;
    std::shared_ptr<WorkerPool> workers = std::make_shared<WorkerPool>();
};

} // namespace ostrel
