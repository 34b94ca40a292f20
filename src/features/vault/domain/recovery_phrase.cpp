#include "features/vault/domain/recovery_phrase.h"

#include "core/crypto/crypto_primitives.h"
#include "features/vault/domain/bip39.h"

namespace ostrel {
namespace {

constexpr qsizetype kEntropyBytes = 16;

} // namespace

QString RecoveryPhrase::generate()
{
    const SecretBytes entropy(secureRandomBytes(kEntropyBytes));
    return bip39::mnemonicFromEntropy(entropy.bytes());
}

QString RecoveryPhrase::normalize(const QString& text)
{
    return text.simplified().toLower();
}

bool RecoveryPhrase::isValid(const QString& text)
{
    return bip39::isValidMnemonic(normalize(text).split(QLatin1Char(' '), Qt::SkipEmptyParts));
}

} // namespace ostrel
