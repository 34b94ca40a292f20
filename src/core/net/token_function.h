#pragma once

#include <QCoro/QCoroTask>
#include <QString>

#include <functional>

namespace ostrel {

// Yields a current OAuth access token; asked before every API request.
using TokenFunction = std::function<QCoro::Task<QString>()>;

} // namespace ostrel
