#pragma once

#include "features/shell/presentation/shell_model.h"

#include <QStringList>

#include <optional>

namespace ostrel {

// The account row's address and name: the signed-in platform account when
// there is one, otherwise the first mail account with a name made from its
// address ("jane.doe-smith@…" → "Jane Doe Smith"), otherwise none.
std::optional<AccountIdentity> accountIdentity(const std::optional<AccountIdentity>& platformAccount,
                                               const QStringList& mailAccountIds);

// "jane.doe-smith@example.com" → "Jane Doe Smith": the part before the first
// "@", split at ".", "_" and "-", each piece's first character upper-cased.
QString nameFromAddress(const QString& address);

} // namespace ostrel
