#include "core/async/rethrow_if_disposed.h"
#include "features/mail/presentation/screen_logic/message_fetch.h"


namespace ostrel {

MessageFetch::MessageFetch(Query query, Show show)
    : m_query(std::move(query))
    , m_show(std::move(show))
{
}

MessageFetch::~MessageFetch()
{
    m_scope.dispose();
}

void MessageFetch::refresh()
{
    m_scope.start(run(m_latest.next()));
}

QCoro::Task<void> MessageFetch::run(int ticket)
{
    QList<StoredMessage> messages;
    try {
        messages = co_await m_scope.within(m_query());
    } catch (const std::exception&) {
        rethrowIfDisposed();
        // A failed fetch shows as an empty list; the page has no error of its own.
    }
    if (m_latest.isLatest(ticket)) {
        m_show(messages);
    }
}

} // namespace ostrel
