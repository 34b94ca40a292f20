#pragma once

#include "core/errors/api_exception.h"

#include <QByteArray>

namespace ostrel {

// The failure an unsuccessful answer of the maker's services stands for: the
// code and message of its {"error": {"code", "message", "request_id"}} body,
// each replaced by its default when missing, not text, or when the body is
// no such JSON object at all.
ApiException apiExceptionFrom(const QByteArray& body, const QString& defaultCode, const QString& defaultMessage);

} // namespace ostrel
