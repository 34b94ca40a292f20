#pragma once

#include <QString>

#include <optional>

namespace ostrel {

// Why `endpoint` cannot be the local model server. The promise of the local
// mode is that text never leaves the device, so the server must run on this
// machine. None when it may.
std::optional<QString> localModelAddressProblem(const QString& endpoint);

} // namespace ostrel
