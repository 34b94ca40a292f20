#include "core/net/utf8_line_reader.h"

#include "core/errors/ostrel_exception.h"

#include <QStringDecoder>

namespace ostrel {

QStringList Utf8LineReader::feed(const QByteArray& piece)
{
    if (piece.isEmpty()) {
        return {};
    }
    m_buffer += piece;
    if (m_skipLineFeed) {
        m_skipLineFeed = false;
        if (m_buffer.startsWith('\n')) {
            m_buffer.remove(0, 1);
        }
    }
    QStringList lines;
    qsizetype start = 0;
    for (qsizetype at = 0; at < m_buffer.size(); ++at) {
        const char byte = m_buffer[at];
        if (byte != '\n' && byte != '\r') {
            continue;
        }
        // CR and LF never occur inside a multi-byte UTF-8 character.
        lines.append(decode(m_buffer.sliced(start, at - start)));
        if (byte == '\r') {
            if (at + 1 == m_buffer.size()) {
                m_skipLineFeed = true;
            } else if (m_buffer[at + 1] == '\n') {
                ++at;
            }
        }
        start = at + 1;
    }
    m_buffer.remove(0, start);
    return lines;
}

std::optional<QString> Utf8LineReader::finish()
{
    if (m_buffer.isEmpty()) {
        return std::nullopt;
    }
    const QString line = decode(m_buffer);
    m_buffer.clear();
    return line;
}

QString Utf8LineReader::decode(const QByteArray& line)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(line);
    if (utf8.hasError()) {
        throw OstrelException(QStringLiteral("The answer is not valid UTF-8 text."));
    }
    return text;
}

} // namespace ostrel
