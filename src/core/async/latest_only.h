#pragma once

namespace ostrel {

// Tickets for requests of one kind whose answers may arrive out of order:
// only the answer to the newest request is used. An answer whose ticket is no
// longer the latest came after a newer request (or after dropAll()).
class LatestOnly {
public:
    int next() { return ++m_latest; }
    // Makes every answer still on its way stale.
    void dropAll() { ++m_latest; }
    bool isLatest(int ticket) const { return ticket == m_latest; }

private:
    int m_latest = 0;
};

} // namespace ostrel
