#pragma once

#include <QString>

namespace ostrel {

// The media type of an outgoing attachment from its name: the text after the
// last "." (lower-cased) looked up in the freedesktop.org MIME table that Qt
// carries; "application/octet-stream" when the name has no extension or the
// table does not know it.
QString mediaTypeForFileName(const QString& fileName);

} // namespace ostrel
