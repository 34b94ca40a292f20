#pragma once

#include "core/crypto/secret_bytes.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

// BIP-39 mnemonics with the standard English word list.
namespace ostrel::bip39 {

// The 2048 words, in list order.
const QStringList& englishWords();

// The words for `entropy` (16, 20, 24, 28 or 32 bytes) with its checksum.
QString mnemonicFromEntropy(const QByteArray& entropy);

// True when every word is on the list, the count is 12, 15, 18, 21 or 24
// and the checksum bits match the entropy.
bool isValidMnemonic(const QStringList& words);

// The 64-byte seed: PBKDF2-HMAC-SHA512 of the NFKD mnemonic, salted with
// "mnemonic" and the NFKD passphrase, 2048 rounds.
SecretBytes seed(const QString& mnemonic, const QString& passphrase = {});

} // namespace ostrel::bip39
