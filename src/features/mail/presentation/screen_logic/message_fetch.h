#pragma once

#include "core/async/latest_only.h"
#include "core/async/task_scope.h"
#include "features/mail/domain/stored_message.h"

#include <QCoro/QCoroTask>
#include <QList>

#include <functional>

namespace ostrel {

// A list of messages fetched again whenever its page asks: only the newest
// fetch's answer is shown, and a fetch that fails counts as no messages.
// Answers still on their way when it is destroyed are dropped.
class MessageFetch {
public:
    using Query = std::function<QCoro::Task<QList<StoredMessage>>()>;
    using Show = std::function<void(const QList<StoredMessage>&)>;

    MessageFetch(Query query, Show show);
    ~MessageFetch();

    MessageFetch(const MessageFetch&) = delete;
    MessageFetch& operator=(const MessageFetch&) = delete;

    void refresh();
    // Drops the answers of every fetch still running.
    void dropAll() { m_latest.dropAll(); }

private:
    QCoro::Task<void> run(int ticket);

    Query m_query;
    Show m_show;
    LatestOnly m_latest;
    TaskScope m_scope;
};

} // namespace ostrel
