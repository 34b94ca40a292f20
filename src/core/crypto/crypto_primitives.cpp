#include "core/crypto/crypto_primitives.h"

#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/kdf.h>
#include <sodium.h>

#include <memory>
#include <stdexcept>

namespace ostrel {
namespace {

using KdfPtr = std::unique_ptr<EVP_KDF, decltype(&EVP_KDF_free)>;
using KdfContextPtr = std::unique_ptr<EVP_KDF_CTX, decltype(&EVP_KDF_CTX_free)>;

} // namespace

void initialiseCrypto()
{
    // Thread-safe and idempotent; 1 means it was set up before.
    if (sodium_init() < 0) {
        throw std::runtime_error("libsodium could not be initialised");
    }
}

void secureZero(void* memory, std::size_t size)
{
    sodium_memzero(memory, size);
}

QByteArray secureRandomBytes(qsizetype count)
{
    initialiseCrypto();
    QByteArray bytes(count, '\0');
    randombytes_buf(bytes.data(), size_t(count));
    return bytes;
}

SecretBytes pbkdf2HmacSha512(const QByteArray& password, const QByteArray& salt, int iterations, int length)
{
    SecretBytes output(length);
    if (PKCS5_PBKDF2_HMAC(password.constData(), int(password.size()),
                          reinterpret_cast<const unsigned char*>(salt.constData()), int(salt.size()), iterations,
                          EVP_sha512(), length, output.data())
        != 1) {
        throw std::runtime_error("PBKDF2-HMAC-SHA512 failed");
    }
    return output;
}

SecretBytes hkdfSha256(const SecretBytes& inputKey, const QByteArray& salt, const QByteArray& info, int length)
{
    const KdfPtr kdf(EVP_KDF_fetch(nullptr, OSSL_KDF_NAME_HKDF, nullptr), &EVP_KDF_free);
    if (!kdf) {
        throw std::runtime_error("HKDF is not available");
    }
    const KdfContextPtr context(EVP_KDF_CTX_new(kdf.get()), &EVP_KDF_CTX_free);
    if (!context) {
        throw std::runtime_error("HKDF context could not be made");
    }
    // OpenSSL takes non-const pointers here but only reads them.
    char digest[] = "SHA256";
    OSSL_PARAM params[5];
    int count = 0;
    params[count++] = OSSL_PARAM_construct_utf8_string(OSSL_KDF_PARAM_DIGEST, digest, 0);
    params[count++] = OSSL_PARAM_construct_octet_string(
        OSSL_KDF_PARAM_KEY, const_cast<unsigned char*>(inputKey.data()), size_t(inputKey.size()));
    // Without a salt HKDF uses HashLen zero bytes, which is what an empty
    // salt means in RFC 5869 (HMAC pads its key with zeros anyway).
    if (!salt.isEmpty()) {
        params[count++] = OSSL_PARAM_construct_octet_string(OSSL_KDF_PARAM_SALT, const_cast<char*>(salt.constData()),
                                                            size_t(salt.size()));
    }
    params[count++] = OSSL_PARAM_construct_octet_string(OSSL_KDF_PARAM_INFO, const_cast<char*>(info.constData()),
                                                        size_t(info.size()));
    params[count] = OSSL_PARAM_construct_end();

    SecretBytes output(length);
    if (EVP_KDF_derive(context.get(), output.data(), size_t(length), params) != 1) {
        throw std::runtime_error("HKDF-SHA256 failed");
    }
    return output;
}

QByteArray sha256(const QByteArray& data)
{
    QByteArray digest(32, '\0');
    unsigned int size = 0;
    if (EVP_Digest(data.constData(), size_t(data.size()), reinterpret_cast<unsigned char*>(digest.data()), &size,
                   EVP_sha256(), nullptr)
        != 1) {
        throw std::runtime_error("SHA-256 failed");
    }
    return digest;
}

} // namespace ostrel
