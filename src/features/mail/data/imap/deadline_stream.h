#pragma once

#include "features/mail/data/imap/operation_deadline.h"

#include <libetpan/libetpan.h>

#include <chrono>
#include <memory>

namespace ostrel {

// Puts `stream` under `deadline`: once it has passed, every read and write
// fails at once, as on a lost connection, and before that no wait for the
// server outlasts it (nor `waitLimit`, libetpan's limit for one wait).
// The stream keeps the deadline alive and closes as before.
void limitStreamTo(mailstream* stream, std::shared_ptr<const OperationDeadline> deadline,
                   std::chrono::seconds waitLimit);

} // namespace ostrel
