/*
 * Follows the vault's cryptography from the recovery phrase to a sealed entry. A phrase becomes a
 * BIP-39 seed, HKDF turns the seed into a 32-byte credential key, and the codec uses that key to
 * seal text under an entry id. The word list, the seeds and HKDF are held to published values, so
 * a mistake there cannot hide behind a round trip that merely agrees with itself. The later tests
 * check the vault's own choices: the key label, the blob layout, the exact error texts and the
 * JSON form of a secret.
 */
#include "core/crypto/crypto_primitives.h"
#include "core/errors/vault_crypto_exception.h"
#include "features/vault/domain/bip39.h"
#include "features/vault/domain/recovery_phrase.h"
#include "features/vault/domain/vault_codec.h"
#include "features/vault/domain/vault_keys.h"
#include "features/vault/domain/vault_secret.h"
#include "support/await.h"

#include <QFile>
#include <QJsonDocument>

#include <gtest/gtest.h>

namespace ostrel {
namespace {

using testing::await;

// Both phrases need a valid checksum, since deriving keys from them would throw otherwise. This
// one is also the mnemonic of the second published vector below.
const QString kPhrase = QStringLiteral("legal winner thank year wave sausage worth useful legal winner thank yellow");
const QString kOtherPhrase = QStringLiteral("letter advice cage absurd amount doctor acoustic avoid letter advice cage above");

QByteArray hex(const char* text)
{
    // fromHex skips characters that are not hex digits, so a typing mistake in a constant shows up
    // only as a failed comparison.
    return QByteArray::fromHex(text);
}

TEST(Bip39WordList, IsThePublishedEnglishListInTheRepositoryAndInTheProgram)
{
    const QByteArray published = hex("2f5eed53a4727b4bf8880d8f3f199efc90e58503646d9ff8eff3a2ed3b24dbda");
    QFile file(QStringLiteral(OSTREL_BIP39_WORD_FILE));
    // Opened without the Text flag, so the digest covers the exact bytes; a checkout that turned
    // the line ends into CRLF would fail here.
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(sha256(file.readAll()).toHex(), published.toHex());

    const auto& words = bip39::englishWords();
    // 2048 is 2 to the power of 11, so each word stands for 11 bits through its position. A list
    // in another order would give other phrases for the same entropy.
    ASSERT_EQ(words.size(), 2048);
    // The file ends its last word with a newline too, which join does not add, hence the extra
    // one.
    EXPECT_EQ(sha256((words.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8()).toHex(), published.toHex());
}

// The published BIP-39 vectors (entropy, mnemonic, seed with the passphrase
// "TREZOR"), across every word count.
struct Bip39Vector {
    // 16 to 32 bytes as hex. The checksum adds one bit for every 32 bits of entropy: 16 bytes give
    // 128 + 4 = 132 bits, or 12 words of 11 bits, and 32 bytes give 256 + 8 = 264 bits, or 24
    // words.
    const char* entropy;
    const char* mnemonic;
    // 64 bytes in lower-case hex, the form toHex writes, so the two can be compared as text.
    const char* seed;
};

class Bip39Vectors : public ::testing::TestWithParam<Bip39Vector> {};

TEST_P(Bip39Vectors, GiveTheirMnemonicAndSeed)
{
    const auto& vector = GetParam();
    const QString mnemonic = QString::fromLatin1(vector.mnemonic);

    EXPECT_EQ(bip39::mnemonicFromEntropy(hex(vector.entropy)), mnemonic);
    EXPECT_TRUE(RecoveryPhrase::isValid(mnemonic));
    // The passphrase belongs to the published vectors. The vault's own derivation, checked further
    // down, calls seed with the phrase alone.
    EXPECT_EQ(bip39::seed(mnemonic, QStringLiteral("TREZOR")).bytes().toHex(), QByteArray(vector.seed));
}

INSTANTIATE_TEST_SUITE_P(
    Published, Bip39Vectors,
    ::testing::Values(
        Bip39Vector{"00000000000000000000000000000000",
                    "abandon abandon abandon abandon abandon abandon abandon abandon abandon abandon abandon about",
                    "c55257c360c07c72029aebc1b53c05ed0362ada38ead3e3e9efa3708e53495531f09a6987599d18264c1e1c92f2cf1416"
                    "30c7a3c4ab7c81b2f001698e7463b04"},
        Bip39Vector{"7f7f7f7f7f7f7f7f7f7f7f7f7f7f7f7f",
                    "legal winner thank year wave sausage worth useful legal winner thank yellow",
                    "2e8905819b8723fe2c1d161860e5ee1830318dbf49a83bd451cfb8440c28bd6fa457fe1296106559a3c80937a1c1069"
                    "be3a3a5bd381ee6260e8d9739fce1f607"},
        Bip39Vector{"ffffffffffffffffffffffffffffffff", "zoo zoo zoo zoo zoo zoo zoo zoo zoo zoo zoo wrong",
                    "ac27495480225222079d7be181583751e86f571027b0497b5b5d11218e0a8a13332572917f0f8e5a589620c6f15b11c6"
                    "1dee327651a14c34e18231052e48c069"},
        Bip39Vector{"9e885d952ad362caeb4efe34a8e91bd2",
                    "ozone drill grab fiber curtain grace pudding thank cruise elder eight picnic",
                    "274ddc525802f7c828d8ef7ddbcdc5304e87ac3535913611fbbfa986d0c9e5476c91689f9c8a54fd55bd38606aa6a859"
                    "5ad213d4c9c9f9aca3fb217069a41028"},
        Bip39Vector{"d292b36884b647974ff2167649e8255c8226a942",
                    "spoon night surface annual good slight divert drift iron exercise announce ribbon carbon feed "
                    "answer",
                    "1c662e030a65b8e943a7f7fb304a1ecf415dcd1c99bfd587efae245ca9270058e853df0070abe61af152756c63a0b67e"
                    "d74bf6e916b112289499e6052ccacc19"},
        Bip39Vector{"6610b25967cdcca9d59875f5cb50b0ea75433311869e930b",
                    "gravity machine north sort system female filter attitude volume fold club stay feature office "
                    "ecology stable narrow fog",
                    "628c3827a8823298ee685db84f55caa34b5cc195a778e52d45f59bcf75aba68e4d7590e101dc414bc1bbd5737666fbbe"
                    "f35d1f1903953b66624f910feef245ac"},
        Bip39Vector{"608945c274e181d9376c651255db6481ccb525532554eaea611cbbd1",
                    "gauge enforce identify truth blossom uncle tank million banner put summer adjust slender naive "
                    "erode pride turtle fantasy elbow jeans bar",
                    "79da8e9aaeea7b28f9045fb0e4763fef5a7aae300b34c9f32aa8bb9a4aacd99896943beb22bbf9b50646658fd72cdf99"
                    "3b16a7cb5b7a77d1b443cf41f5183067"},
        Bip39Vector{"68a79eaca2324873eacc50cb9c6eca8cc68ea5d936f98787c60c7ebc74e6ce7c",
                    "hamster diagram private dutch cause delay private meat slide toddler razor book happy fancy "
                    "gospel tennis maple dilemma loan word shrug inflict delay length",
                    "64c87cde7e12ecf6704ab95bb1408bef047c22db4cc7491c4271d170a1b213d20b385bc1588d9c7b38f1b39d415665b8"
                    "a9030c9ec653d75e65f847d8fc1fc440"}));

TEST(Hkdf, GivesTheOutputsOfRfc5869)
{
    const SecretBytes inputKey(QByteArray(22, '\x0b'));
    // The arguments are key, salt, info and length. 42 bytes are more than one SHA-256 output of
    // 32, so the expansion has to run a second round and cut it to 10 bytes.
    EXPECT_EQ(hkdfSha256(inputKey, hex("000102030405060708090a0b0c"), hex("f0f1f2f3f4f5f6f7f8f9"), 42).bytes().toHex(),
              "3cb25f25faacd57a90434f64d0362f2a2d2d0a90cf1a5a4c5db02d56ecc4c5bf34007208d5b887185865");
    // Test case 3: no salt and no info.
    EXPECT_EQ(hkdfSha256(inputKey, {}, {}, 42).bytes().toHex(),
              "8da4e775a563c18f715f802a063c5a31b8a11f5c5ee1879ec3454e5f3c738d2d9d201395faa4b61a96c8");
}

TEST(RecoveryPhrase, NormalizesCaseAndWhiteSpace)
{
    // Only case and white space are touched. Five words pass through unchanged in number, so
    // normalising says nothing about whether a phrase is valid.
    EXPECT_EQ(RecoveryPhrase::normalize(QStringLiteral("  Legal WINNER  thank\tyear \n wave ")),
              QStringLiteral("legal winner thank year wave"));
}

TEST(RecoveryPhrase, GeneratesValidTwelveWordPhrasesThatDiffer)
{
    const QString first = RecoveryPhrase::generate();
    const QString second = RecoveryPhrase::generate();

    EXPECT_EQ(first.split(QLatin1Char(' ')).size(), 12);
    EXPECT_TRUE(RecoveryPhrase::isValid(first));
    // A generated phrase is already in normalised form, so it can be shown and stored as it is.
    EXPECT_EQ(first, RecoveryPhrase::normalize(first));
    // Each phrase rests on 128 random bits, so two equal ones would point to a broken random
    // source and not to chance.
    EXPECT_NE(first, second);
}

TEST(RecoveryPhrase, RejectsWrongChecksumsUnknownWordsAndWrongCounts)
{
    // section includes both ends, so 0 to 10 gives eleven words.
    const QString elevenWords = kPhrase.section(QLatin1Char(' '), 0, 10);
    // "winner" is in the word list, as it is the phrase's second word, so only the checksum can
    // reject this one. A 12-word phrase has just 4 checksum bits, and about one random last word
    // in 16 would pass, so a replacement has to be picked with care.
    const QString badChecksum = kPhrase.section(QLatin1Char(' '), 0, 10) + QStringLiteral(" winner");
    // Begins with the valid word "yellow", so a lookup that accepted prefixes would let it
    // through.
    const QString unknownWord = kPhrase.section(QLatin1Char(' '), 0, 10) + QStringLiteral(" yellowish");
    for (const auto& phrase : {elevenWords, badChecksum, unknownWord, QString()}) {
        EXPECT_FALSE(RecoveryPhrase::isValid(phrase)) << phrase.toStdString();
        try {
            await(VaultKeys::fromPhrase(phrase));
            // Reached only if no exception came, which would mean a key was derived from a bad
            // phrase.
            ADD_FAILURE() << "derived a key from " << phrase.toStdString();
        } catch (const VaultCryptoException& failure) {
            // All four inputs give the same text, so the message does not reveal whether the
            // count, a word or the checksum was wrong.
            EXPECT_EQ(failure.text(), "VaultCryptoException: Not a valid recovery phrase.");
        }
    }
}

// Upper case, tabs and extra spaces must not change the key, or a user retyping the phrase could
// not open the vault. The last check spells out the derivation: no passphrase, an empty salt, the
// label and 32 bytes. Changing any of these gives another key, and blobs sealed earlier would no
// longer open.
TEST(VaultKeys, DeriveTheSameKeyFromTheSamePhraseHoweverItIsTyped)
{
    const auto typed = await(VaultKeys::fromPhrase(kPhrase));
    const auto shouted = await(VaultKeys::fromPhrase(QStringLiteral("  ") + kPhrase.toUpper().replace(
                                                         QLatin1Char(' '), QStringLiteral(" \t ")) + QStringLiteral("\n")));
    const auto other = await(VaultKeys::fromPhrase(kOtherPhrase));

    EXPECT_EQ(typed.credentialKeyBytes().size(), 32);
    EXPECT_EQ(typed.credentialKeyBytes(), shouted.credentialKeyBytes());
    EXPECT_NE(typed.credentialKeyBytes(), other.credentialKeyBytes());
    // BIP-39 seed, then HKDF-SHA256 with the derivation label.
    EXPECT_EQ(typed.credentialKeyBytes(),
              hkdfSha256(bip39::seed(kPhrase), {}, QByteArrayLiteral("ostrel-vault-credential-v1"), 32).bytes());
}

TEST(VaultKeys, CheckValueTellsTheVaultsPhraseFromAnother)
{
    const auto keys = await(VaultKeys::fromPhrase(kPhrase));
    // Rebuilt from the raw key bytes without the phrase, and it must verify a value made by the
    // original keys.
    const auto stored = VaultKeys::fromStoredKey(keys.credentialKeyBytes());
    const auto other = await(VaultKeys::fromPhrase(kOtherPhrase));
    const QString kcv = keys.makeKcv();

    EXPECT_TRUE(stored.verifiesKcv(kcv));
    EXPECT_FALSE(other.verifiesKcv(kcv));
    // Unreadable input gives false and not an exception, so callers need no catch around the
    // check.
    EXPECT_FALSE(keys.verifiesKcv(QStringLiteral("not base64!")));
    // Sealed with the vault's own key but holding another text, so having the right key is not
    // enough for a value to pass.
    EXPECT_FALSE(keys.verifiesKcv(VaultCodec(keys).seal(QStringLiteral("__kcv__"), QStringLiteral("something else"))));
}

class VaultCodecTest : public ::testing::Test {
protected:
    // derive returns the keys directly, without await, which lets them initialise a member.
    // GoogleTest builds the fixture anew for each test, so the derivation runs every time.
    VaultCodec codec{VaultKeys::derive(kPhrase)};
    const QString id = QStringLiteral("imap_config_ada@example.org");

    // The blob's bytes changed by `edit`, base64 again.
    QString edited(const QString& blob, const std::function<void(QByteArray&)>& edit) const
    {
        // The result is valid base64 again, so a refusal comes from the checks on the bytes and
        // not from decoding.
        QByteArray raw = QByteArray::fromBase64(blob.toLatin1());
        edit(raw);
        return QString::fromLatin1(raw.toBase64());
    }

    // Compares the full text, because the tests depend on telling a format error from a failed
    // authentication. An exception of another type is not caught here and fails the test.
    void expectFailure(const QString& entryId, const QString& blob, const char* text) const
    {
        try {
            codec.open(entryId, blob);
            ADD_FAILURE() << "opened " << blob.toStdString();
        } catch (const VaultCryptoException& failure) {
            EXPECT_EQ(failure.text(), QStringLiteral("VaultCryptoException: ") + QLatin1String(text));
        }
    }
};

TEST_F(VaultCodecTest, SealsWithAFreshNonceIntoTheVersionedLayout)
{
    const QString plaintext = QStringLiteral("{\"password\":\"pässwörd\"}");
    const QString first = codec.seal(id, plaintext);
    const QString second = codec.seal(id, plaintext);

    EXPECT_NE(first, second);
    EXPECT_EQ(codec.open(id, first), plaintext);
    EXPECT_EQ(codec.open(id, second), plaintext);
    const QByteArray raw = QByteArray::fromBase64(first.toLatin1());
    EXPECT_EQ(raw[0], '\x01');
    // The size counts UTF-8 bytes: the 23 characters hold two umlauts of two bytes each, so the
    // text is 25 bytes and the blob 1 + 24 + 25 + 16 = 66. Nothing is padded, so a blob's size
    // tells the length of its text.
    EXPECT_EQ(raw.size(), 1 + 24 + plaintext.toUtf8().size() + 16);
    // Decoding skips stray characters by default, so encoding again and comparing shows that the
    // blob is plain base64 with nothing extra.
    EXPECT_EQ(first, QString::fromLatin1(raw.toBase64()));
}

TEST_F(VaultCodecTest, ASealedEmptyTextIsFortyOneBytesAndOpens)
{
    const QString blob = codec.seal(id, QString());

    // 1 + 24 + 0 + 16, the smallest size a blob can have.
    EXPECT_EQ(QByteArray::fromBase64(blob.toLatin1()).size(), 41);
    EXPECT_EQ(codec.open(id, blob), QString());
}

TEST_F(VaultCodecTest, RefusesBlobsThatAreNotBase64OrNotOfItsFormat)
{
    const QString blob = codec.seal(id, QString());

    expectFailure(id, QStringLiteral("***"), "Blob is not base64.");
    // One byte less than the minimum of 41, so it is refused by size before any decryption could
    // succeed.
    expectFailure(id, edited(blob, [](QByteArray& raw) { raw.chop(1); }), "Unsupported blob format.");
    // Only the first byte differs, and it names a version the codec does not know.
    expectFailure(id, edited(blob, [](QByteArray& raw) { raw[0] = 2; }), "Unsupported blob format.");
    expectFailure(id, QString(), "Unsupported blob format.");
}

TEST_F(VaultCodecTest, AnyChangedByteOrAnotherEntryIdFailsAuthentication)
{
    const QString blob = codec.seal(id, QStringLiteral("refresh-token"));
    const auto size = QByteArray::fromBase64(blob.toLatin1()).size();

    // Starts at 1 because a change to byte 0 is reported as an unsupported format instead. The 13
    // bytes of text make a blob of 54, so 53 positions are tried, each with its lowest bit
    // flipped.
    for (qsizetype at = 1; at < size; ++at) {
        expectFailure(id, edited(blob, [at](QByteArray& raw) { raw[at] = char(raw[at] ^ 0x01); }),
                      "Blob failed authentication.");
    }
    // The entry id is bound into the seal, so a blob copied to another entry does not open. Giving
    // an entry a new id therefore means opening it under the old one and sealing it again.
    expectFailure(QStringLiteral("imap_config_eve@example.org"), blob, "Blob failed authentication.");
}

TEST(VaultSecret, WritesItsMembersInOrderAndReadsMissingOnesAsEmpty)
{
    const VaultSecret secret{.key = QStringLiteral("mail_oauth_ada@example.org"),
                             .kind = QStringLiteral("mail_oauth"),
                             .account = QStringLiteral("ada@example.org"),
                             .providerType = QStringLiteral("gmail"),
                             .secret = QStringLiteral("1//refresh")};

    // The key is left out of the JSON, which is why fromJson takes it as a separate argument. The
    // comparison is on text, so the order of the members and the leading "v" are fixed as well.
    EXPECT_EQ(secret.toJson(), QStringLiteral(R"({"v":1,"kind":"mail_oauth","account":"ada@example.org",)"
                                              R"("providerType":"gmail","secret":"1//refresh"})"));
    EXPECT_EQ(VaultSecret::fromJson(secret.key, QJsonDocument::fromJson(secret.toJson().toUtf8()).object()), secret);

    // This object lacks "v" as well as the other members, and reading it must still succeed, with
    // the absent ones left empty.
    const auto sparse = VaultSecret::fromJson(QStringLiteral("ai_key_openai"),
                                              QJsonDocument::fromJson(R"({"kind":"ai_key"})").object());
    EXPECT_EQ(sparse, (VaultSecret{.key = QStringLiteral("ai_key_openai"), .kind = QStringLiteral("ai_key")}));
}

} // namespace
} // namespace ostrel
