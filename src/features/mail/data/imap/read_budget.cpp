#include "features/mail/data/imap/read_budget.h"

namespace ostrel {

ReadBudget::ReadBudget(qint64 limit)
    : m_limit(limit)
{
}

bool ReadBudget::take(qint64 count)
{
    m_read += count;
    return !exceeded();
}

} // namespace ostrel
