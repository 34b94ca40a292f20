#pragma once

#include <QString>

namespace ostrel {

// Turns the HTML of a received message into the small, inert subset the
// reader renders: text structure (paragraphs, lists, quotes, tables,
// emphasis, headings) and links whose target is http, https or mailto.
// Everything that could fetch, run or hide something goes: images, styles
// and style attributes (url(), @import), scripts, frames, objects, forms,
// media, base and meta elements, and every attribute but a link's target and
// a table cell's span. Entities are decoded by the parser and text is
// escaped again, so no markup survives as text.
QString sanitizeMailHtml(const QString& html);

// Whether a link target may be opened: http, https and mailto only.
bool isOpenableLink(const QString& href);

} // namespace ostrel
