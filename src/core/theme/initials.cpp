/*
 * Derives the two things an avatar shows from a person's data: the initials and the number of a
 * gradient. Both are pure functions of their arguments, so the same person looks the same wherever
 * an avatar is painted. Initials count user-visible characters, not UTF-16 units.
 */
#include "core/theme/initials.h"

#include <QCryptographicHash>
#include <QRegularExpression>
#include <QStringList>
#include <QTextBoundaryFinder>

namespace ostrel {

namespace {

// Must match the number of entries in the gradient table of gradient_avatar.cpp, which is indexed
// with the result.
constexpr int kGradientCount = 6;
constexpr int kInitialCount = 2;

QString firstGrapheme(const QString& word)
{
    // A plain left(1) could split a surrogate pair or drop a combining accent. Without a boundary
    // to find, the whole word is returned.
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, word);
    const qsizetype end = graphemes.toNextBoundary();
    return word.left(end > 0 ? end : word.size());
}

} // namespace

QString initialsFor(const QString& name, const QString& address)
{
    const QString trimmed = name.trimmed();
    const QString source = trimmed.isEmpty() ? address : trimmed;
    static const QRegularExpression whitespace(QStringLiteral("\\s+"));
    const QStringList words = source.split(whitespace, Qt::SkipEmptyParts);
    QString initials;
    for (qsizetype i = 0; i < words.size() && i < kInitialCount; ++i) {
        initials += firstGrapheme(words[i]).toUpper();
    }
    return initials;
}

int avatarGradientIndex(const QString& seed)
{
    // qHash is seeded per process; a digest keeps a person's colour the same
    // in every run.
    const QByteArray digest = QCryptographicHash::hash(seed.toUtf8(), QCryptographicHash::Sha1);
    // Each byte goes through quint8 first, because a negative char would sign-extend and overwrite
    // the higher bytes. The value stays unsigned, so the modulo below yields 0 to 5.
    const auto value = (static_cast<quint32>(static_cast<quint8>(digest[0])) << 24)
        | (static_cast<quint32>(static_cast<quint8>(digest[1])) << 16)
        | (static_cast<quint32>(static_cast<quint8>(digest[2])) << 8) | static_cast<quint8>(digest[3]);
    return static_cast<int>(value % kGradientCount);
}

} // namespace ostrel
