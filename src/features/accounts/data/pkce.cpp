#include "features/accounts/data/pkce.h"

#include <QCryptographicHash>
#include <QRandomGenerator>

#include <vector>

namespace ostrel {

namespace {

constexpr int kVerifierBytes = 32;

QString base64Url(const QByteArray& bytes)
{
    return QString::fromLatin1(bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

} // namespace

QString randomUrlToken(int bytes)
{
    std::vector<quint32> words(static_cast<std::size_t>((bytes + 3) / 4));
    QRandomGenerator::system()->fillRange(words.data(), static_cast<qsizetype>(words.size()));
    return base64Url(QByteArray(reinterpret_cast<const char*>(words.data()), bytes));
}

QString pkceChallenge(const QString& verifier)
{
    return base64Url(QCryptographicHash::hash(verifier.toLatin1(), QCryptographicHash::Sha256));
}

PkcePair makePkcePair()
{
    // 32 bytes give the 43 characters the verifier needs at least.
    const QString verifier = randomUrlToken(kVerifierBytes);
    return {verifier, pkceChallenge(verifier)};
}

} // namespace ostrel
