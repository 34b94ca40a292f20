#pragma once

#include "features/mail/data/imap/operation_deadline.h"
#include "features/mail/data/imap/read_budget.h"

#include <libetpan/libetpan.h>

#include <chrono>
#include <memory>

namespace ostrel {

// Puts `stream` under `deadline` and `readBudget`: once the deadline has
// passed or more than the budget has been read, every read and write fails
// at once, as on a lost connection, and before that no wait for the server
// outlasts the deadline (nor `waitLimit`, libetpan's limit for one wait).
// The stream keeps both alive and closes as before.
void limitStreamTo(mailstream* stream, std::shared_ptr<const OperationDeadline> deadline,
                   std::shared_ptr<ReadBudget> readBudget, std::chrono::seconds waitLimit);

} // namespace ostrel
