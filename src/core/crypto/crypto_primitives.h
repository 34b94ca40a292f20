#pragma once

#include "core/crypto/secret_bytes.h"

#include <QByteArray>

namespace ostrel {

// The standard constructions the vault is built from, each exactly as its
// RFC defines it. Failures of the library itself (out of memory, a broken
// random source) raise std::runtime_error; none depends on the input.

// Sets libsodium up; call before using its functions directly. Idempotent.
void initialiseCrypto();

// `count` bytes from the operating system's secure random source.
QByteArray secureRandomBytes(qsizetype count);

// PBKDF2 with HMAC-SHA-512 (RFC 8018).
SecretBytes pbkdf2HmacSha512(const QByteArray& password, const QByteArray& salt, int iterations, int length);

// HKDF with HMAC-SHA-256 (RFC 5869); an empty salt is the hash length of
// zeros, as the RFC says.
SecretBytes hkdfSha256(const SecretBytes& inputKey, const QByteArray& salt, const QByteArray& info, int length);

QByteArray sha256(const QByteArray& data);

} // namespace ostrel
