#include "core/text/invisible_characters.h"

#include <QChar>
#include <QList>

namespace ostrel {
namespace {

bool isInvisible(char32_t codePoint)
{
    switch (QChar::category(codePoint)) {
    // Format characters: bidi marks, embeddings, overrides and isolates,
    // zero-width space and joiners, the byte order mark, soft hyphen, tags.
    case QChar::Other_Format:
    case QChar::Other_Surrogate:
        return true;
    default:
        break;
    }
    switch (codePoint) {
    case 0x034F: // combining grapheme joiner
    case 0x115F: // Hangul fillers: letters that draw nothing
    case 0x1160:
    case 0x3164:
    case 0xFFA0:
    case 0x2800: // Braille blank
        return true;
    default:
        // Variation selectors only pick a glyph's look.
        return (codePoint >= 0xFE00 && codePoint <= 0xFE0F) || (codePoint >= 0xE0100 && codePoint <= 0xE01EF);
    }
}

} // namespace

QString withoutInvisibleCharacters(const QString& text)
{
    QString visible;
    visible.reserve(text.size());
    const QList<uint> codePoints = text.toUcs4();
    for (const char32_t codePoint : codePoints) {
        if (!isInvisible(codePoint)) {
            visible.append(QString::fromUcs4(&codePoint, 1));
        }
    }
    return visible;
}

QString withoutDirectionControls(const QString& text)
{
    QString shown = text;
    shown.removeIf([](QChar character) {
        const char16_t code = character.unicode();
        return (code >= 0x202A && code <= 0x202E) || (code >= 0x2066 && code <= 0x2069);
    });
    return shown;
}

} // namespace ostrel
