#pragma once

#include <QThreadPool>

namespace ostrel {

// Threads for blocking library calls that may wait on a server for long
// (libetpan waits up to its time limit on every read, 20 s by default). A
// pool of its own, so such waits never hold the few threads of Qt's global
// pool (one per core) that everything else shares. Its destructor waits for
// the calls still running.
class WorkerPool {
public:
    // Enough for a sync of several accounts and a send side by side; the
    // threads mostly wait on sockets, not on the processor.
    static constexpr int kDefaultThreads = 8;

    explicit WorkerPool(int maxThreads = kDefaultThreads) { m_threads.setMaxThreadCount(maxThreads); }
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    QThreadPool* threads() { return &m_threads; }

private:
    QThreadPool m_threads;
};

} // namespace ostrel
