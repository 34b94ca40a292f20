#include "core/text/case_folding.h"

#include <algorithm>

namespace ostrel {

QString foldCase(const QString& text)
{
    return text.toLower().toCaseFolded();
}

bool foldedTextHolds(const QString& text, const QString& foldedText)
{
    const auto isAscii = [](const QString& value) {
        return std::all_of(value.begin(), value.end(), [](QChar c) { return c.unicode() < 0x80; });
    };
    if (isAscii(text)) {
        // Folded, an ASCII text stays ASCII: it cannot hold anything else.
        return isAscii(foldedText) && text.contains(foldedText, Qt::CaseInsensitive);
    }
    return foldCase(text).contains(foldedText);
}

} // namespace ostrel
