#pragma once

#include <QtGlobal>

namespace ostrel {

// How many bytes one IMAP or SMTP operation may read from its server.
// libetpan keeps a whole answer in memory before handing it over (a literal,
// every untagged line of a command), so a server that sends without end, fast
// enough to stay inside the operation's deadline, would otherwise fill the
// memory. Counted by the stream (see limitStreamTo); one reader at a time.
class ReadBudget {
public:
    explicit ReadBudget(qint64 limit);

    qint64 limit() const { return m_limit; }
    // Counts `count` more bytes read; false once more than the limit came.
    bool take(qint64 count);
    bool exceeded() const { return m_read > m_limit; }

private:
    qint64 m_limit;
    qint64 m_read = 0;
};

} // namespace ostrel
