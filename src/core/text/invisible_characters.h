#pragma once

#include <QString>

namespace ostrel {

// `text` without the characters that change how the rest reads while
// showing nothing themselves: bidirectional controls (an override turns
// "invoice<RLO>fdp.exe" into what looks like "invoiceexe.pdf"), zero-width
// and other format characters, and blank fillers. Control characters stay:
// callers that cannot show them replace them.
QString withoutInvisibleCharacters(const QString& text);

// `text` without the explicit direction controls (embeddings, overrides,
// isolates): text from mail is shown in its own order, so an override
// cannot make "invoice<RLO>fdp.exe" read as a PDF. Marks stay: right-to-left
// writing needs them and they reorder no letters.
QString withoutDirectionControls(const QString& text);

} // namespace ostrel
