#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

namespace ostrel {

// Splits a UTF-8 byte stream that arrives in pieces into text lines. A line
// ends at a line feed, a carriage return, or both; a piece may end anywhere,
// inside a character or between the two bytes of a CR LF. Bytes that are not
// UTF-8 raise OstrelException.
class Utf8LineReader {
public:
    // The lines that this piece completes.
    QStringList feed(const QByteArray& piece);
    // The last line when the stream did not end with a line end.
    std::optional<QString> finish();

private:
    static QString decode(const QByteArray& line);

    QByteArray m_buffer;
    // The last piece ended with CR: a LF at the start of the next belongs to it.
    bool m_skipLineFeed = false;
};

} // namespace ostrel
