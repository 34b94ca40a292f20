#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace ostrel {

// The "error"."message" text of a Google- or Microsoft-style error body;
// nothing when the body is not JSON or has no such text.
std::optional<QString> apiErrorMessage(const QByteArray& body);

} // namespace ostrel
