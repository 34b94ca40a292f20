#include "features/vault/domain/bip39.h"

#include "core/crypto/crypto_primitives.h"

#include <QFile>
#include <QHash>

#include <stdexcept>

namespace ostrel::bip39 {
namespace {

constexpr int kBitsPerWord = 11;
constexpr int kPbkdf2Rounds = 2048;
constexpr int kSeedLength = 64;

QStringList loadWords()
{
    QFile file(QStringLiteral(":/bip39/english.txt"));
    if (!file.open(QIODevice::ReadOnly)) {
        throw std::runtime_error("the BIP-39 word list is missing from the program");
    }
    const QStringList words = QString::fromLatin1(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    if (words.size() != 2048) {
        throw std::runtime_error("the BIP-39 word list does not have 2048 words");
    }
    return words;
}

const QHash<QString, int>& wordIndex()
{
    static const QHash<QString, int> index = [] {
        QHash<QString, int> result;
        const auto& words = englishWords();
        for (int i = 0; i < words.size(); ++i) {
            result.insert(words[i], i);
        }
        return result;
    }();
    return index;
}

bool bitAt(const QByteArray& bytes, int bit)
{
    return (static_cast<unsigned char>(bytes[bit / 8]) >> (7 - bit % 8)) & 1U;
}

void setBit(QByteArray& bytes, int bit)
{
    bytes[bit / 8] = char(static_cast<unsigned char>(bytes[bit / 8]) | (1U << (7 - bit % 8)));
}

} // namespace

const QStringList& englishWords()
{
    static const QStringList words = loadWords();
    return words;
}

QString mnemonicFromEntropy(const QByteArray& entropy)
{
    const int entropyBits = int(entropy.size()) * 8;
    if (entropyBits < 128 || entropyBits > 256 || entropyBits % 32 != 0) {
        throw std::invalid_argument("BIP-39 entropy must be 16 to 32 bytes, a multiple of 4");
    }
    // The checksum is the first ENT/32 bits of the entropy's SHA-256.
    const QByteArray bits = entropy + sha256(entropy);
    const int wordCount = (entropyBits + entropyBits / 32) / kBitsPerWord;
    QStringList words;
    for (int w = 0; w < wordCount; ++w) {
        int index = 0;
        for (int b = 0; b < kBitsPerWord; ++b) {
            index = (index << 1) | int(bitAt(bits, w * kBitsPerWord + b));
        }
        words.append(englishWords().at(index));
    }
    return words.join(QLatin1Char(' '));
}

bool isValidMnemonic(const QStringList& words)
{
    const int totalBits = int(words.size()) * kBitsPerWord;
    if (words.size() < 12 || words.size() > 24 || words.size() % 3 != 0) {
        return false;
    }
    const int checksumBits = totalBits / 33;
    const int entropyBits = totalBits - checksumBits;
    QByteArray bits((totalBits + 7) / 8, '\0');
    for (int w = 0; w < words.size(); ++w) {
        const auto found = wordIndex().constFind(words[w]);
        if (found == wordIndex().constEnd()) {
            return false;
        }
        for (int b = 0; b < kBitsPerWord; ++b) {
            if ((*found >> (kBitsPerWord - 1 - b)) & 1) {
                setBit(bits, w * kBitsPerWord + b);
            }
        }
    }
    const QByteArray checksum = sha256(bits.left(entropyBits / 8));
    for (int b = 0; b < checksumBits; ++b) {
        if (bitAt(bits, entropyBits + b) != bitAt(checksum, b)) {
            return false;
        }
    }
    return true;
}

SecretBytes seed(const QString& mnemonic, const QString& passphrase)
{
    SecretBytes password(mnemonic.normalized(QString::NormalizationForm_KD).toUtf8());
    const QByteArray salt = (QStringLiteral("mnemonic") + passphrase).normalized(QString::NormalizationForm_KD).toUtf8();
    return pbkdf2HmacSha512(password.bytes(), salt, kPbkdf2Rounds, kSeedLength);
}

} // namespace ostrel::bip39
