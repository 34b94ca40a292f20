#pragma once

#include <functional>
#include <utility>

namespace ostrel {

// Stops a streamed request from outside the code that reads it (a "stop"
// button while the reader waits for the next piece). Shared between the
// party that may abort and the request; aborting twice, or before the
// request started, is fine.
class AbortHandle {
public:
    void abort()
    {
        m_aborted = true;
        if (m_action) {
            std::exchange(m_action, nullptr)();
        }
    }

    bool isAborted() const { return m_aborted; }

    // What abort() does to the running request; done at once when it was
    // aborted already.
    void onAbort(std::function<void()> action)
    {
        m_action = std::move(action);
        if (m_aborted) {
            std::exchange(m_action, nullptr)();
        }
    }

    // The request has ended: nothing is left to stop.
    void release() { m_action = nullptr; }

private:
    bool m_aborted = false;
    std::function<void()> m_action;
};

} // namespace ostrel
