#pragma once

#include "core/net/tls_peer_verifier.h"

#include <chrono>
#include <memory>

namespace ostrel {

// How IMAP and SMTP connections are made: whose certificates are trusted and
// how long connecting, the TLS handshake and each later read may take.
struct MailConnectionSettings {
    static constexpr std::chrono::seconds kDefaultTimeout{20};

    std::shared_ptr<const TlsPeerVerifier> verifier = std::make_shared<const TlsPeerVerifier>();
    std::chrono::seconds timeout = kDefaultTimeout;
};

} // namespace ostrel
