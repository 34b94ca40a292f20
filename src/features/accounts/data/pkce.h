#pragma once

#include <QString>

namespace ostrel {

// Proof Key for Code Exchange (RFC 7636): a random verifier kept here and
// its S256 challenge sent with the authorization request.
struct PkcePair {
    QString verifier;
    QString challenge;
};

PkcePair makePkcePair();
// BASE64URL(SHA-256(verifier)), without padding.
QString pkceChallenge(const QString& verifier);
// `bytes` random bytes from the system's secure source, base64url without padding.
QString randomUrlToken(int bytes);

} // namespace ostrel
