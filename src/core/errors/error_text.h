#pragma once

#include <QString>

#include <exception>

namespace ostrel {

// The one-line text of a failure, as error lines show it.
QString errorText(std::exception_ptr failure);

} // namespace ostrel
