#pragma once

#include <QByteArray>
#include <QString>

namespace ostrel {

// Text bytes read in their declared charset (any name iconv knows). Text
// labelled us-ascii or utf-8 that is not valid in it, and text without a
// charset or with one nobody knows, is read the way GMime guesses 8-bit
// text: UTF-8 when it is valid, otherwise a legacy 8-bit charset. So a
// mislabelled message reads as text, never as a row of replacement
// characters.
QString decodeText(const QByteArray& bytes, const QByteArray& charset);

// The charset parameter of a Content-Type header value, lower-cased ("" when
// there is none): `text/plain; charset="ISO-8859-1"` gives "iso-8859-1".
QByteArray contentTypeCharset(const QString& contentType);

} // namespace ostrel
