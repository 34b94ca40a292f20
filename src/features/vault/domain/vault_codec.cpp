#include "features/vault/domain/vault_codec.h"

#include "core/crypto/crypto_primitives.h"
#include "core/errors/ostrel_exception.h"
#include "core/errors/vault_crypto_exception.h"
#include "features/vault/domain/vault_labels.h"

#include <QStringDecoder>

#include <sodium.h>

namespace ostrel {
namespace {

constexpr qsizetype kNonceLength = crypto_aead_xchacha20poly1305_ietf_NPUBBYTES;
constexpr qsizetype kTagLength = crypto_aead_xchacha20poly1305_ietf_ABYTES;
constexpr qsizetype kHeaderLength = 1 + kNonceLength;

static_assert(kNonceLength == 24 && kTagLength == 16);
static_assert(VaultKeys::kKeyLength == crypto_aead_xchacha20poly1305_ietf_KEYBYTES);

QByteArray associatedData(const QString& entryId)
{
    return vault_labels::associatedDataPrefix + entryId.toUtf8();
}

const unsigned char* bytes(const QByteArray& array)
{
    return reinterpret_cast<const unsigned char*>(array.constData());
}

} // namespace

VaultCodec::VaultCodec(VaultKeys keys)
    : m_keys(std::move(keys))
{
    initialiseCrypto();
}

QString VaultCodec::seal(const QString& entryId, const QString& plaintext) const
{
    const SecretBytes message(plaintext.toUtf8());
    const QByteArray nonce = secureRandomBytes(kNonceLength);
    const QByteArray ad = associatedData(entryId);

    QByteArray blob(kHeaderLength + message.size() + kTagLength, '\0');
    blob[0] = kVersion;
    std::copy(nonce.cbegin(), nonce.cend(), blob.begin() + 1);
    unsigned long long sealedLength = 0;
    crypto_aead_xchacha20poly1305_ietf_encrypt(reinterpret_cast<unsigned char*>(blob.data()) + kHeaderLength,
                                               &sealedLength, message.data(),
                                               static_cast<unsigned long long>(message.size()), bytes(ad),
                                               static_cast<unsigned long long>(ad.size()), nullptr, bytes(nonce),
                                               m_keys.key().data());
    return QString::fromLatin1(blob.toBase64());
}

QString VaultCodec::open(const QString& entryId, const QString& blob) const
{
    const auto decoded = QByteArray::fromBase64Encoding(blob.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    // Characters outside Latin-1 become '?', which is no base64 either.
    if (!decoded) {
        throw VaultCryptoException(QStringLiteral("Blob is not base64."));
    }
    const QByteArray& raw = *decoded;
    if (raw.size() < kHeaderLength + kTagLength || raw[0] != kVersion) {
        throw VaultCryptoException(QStringLiteral("Unsupported blob format."));
    }
    const QByteArray ad = associatedData(entryId);
    const qsizetype sealedLength = raw.size() - kHeaderLength;
    SecretBytes plain(sealedLength - kTagLength);
    unsigned long long plainLength = 0;
    if (crypto_aead_xchacha20poly1305_ietf_decrypt(plain.data(), &plainLength, nullptr, bytes(raw) + kHeaderLength,
                                                   static_cast<unsigned long long>(sealedLength), bytes(ad),
                                                   static_cast<unsigned long long>(ad.size()), bytes(raw) + 1,
                                                   m_keys.key().data())
        != 0) {
        throw VaultCryptoException(QStringLiteral("Blob failed authentication."));
    }
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(plain.bytes());
    if (utf8.hasError()) {
        throw OstrelException(QStringLiteral("A vault entry opened to text that is not UTF-8."));
    }
    return text;
}

} // namespace ostrel
