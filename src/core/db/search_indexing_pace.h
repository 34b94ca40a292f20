#pragma once

#include <chrono>

namespace ostrel {

// When the database thread brings the message search index up to date with
// the messages written since (see message_search_index). It indexes in
// slices, each one transaction, while no request is waiting: a request
// waits for at most the rest of one slice.
struct SearchIndexingPace {
    // A slice starts once no request has come for this long...
    std::chrono::milliseconds quietPeriod {50};
    // ...or right after a request when the last slice is longer ago than
    // this, so that a steady stream of requests cannot hold the index back.
    std::chrono::milliseconds longestPause {1000};
    // How long a slice indexes before it commits and lets requests in.
    std::chrono::milliseconds sliceBudget {20};
    // False: nothing is indexed in the background, only by
    // AppDatabase::finishSearchIndex() (for tests and benchmarks that need
    // to know what is indexed).
    bool inBackground = true;

    static SearchIndexingPace paused()
    {
        SearchIndexingPace pace;
        pace.inBackground = false;
        return pace;
    }
};

} // namespace ostrel
