#pragma once

#include <QByteArray>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace ostrel {

// Checks a TLS peer's certificate chain and host name against the system's
// trust store (plus, for tests, one extra CA file). Libraries that do their
// own TLS without verifying (the IMAP and SMTP client) call it after the
// handshake and before sending any credential.
class TlsPeerVerifier {
public:
    explicit TlsPeerVerifier(std::optional<QString> extraCaFile = std::nullopt);
    ~TlsPeerVerifier();
    TlsPeerVerifier(const TlsPeerVerifier&) = delete;
    TlsPeerVerifier& operator=(const TlsPeerVerifier&) = delete;

    // `derChain` holds the peer's certificates, the peer's own first. Raises
    // TlsVerificationException saying why when the chain is not trusted for `host`.
    void verify(const std::vector<QByteArray>& derChain, const QString& host) const;

private:
    struct TrustList;
    static std::shared_ptr<const TrustList> systemTrust();
    static std::shared_ptr<const TrustList> loadTrust(const std::optional<QString>& extraCaFile);

    std::shared_ptr<const TrustList> m_trust;
};

} // namespace ostrel
