#pragma once

#include "support/message_store_harness.h"

#include <vector>

namespace ostrel::testing {

// Every MessageStore implementation, for suites that run against all of them.
std::vector<MessageStoreKind> messageStoreKinds();

} // namespace ostrel::testing
