#pragma once

#include <exception>

namespace ostrel {

// Ends a coroutine that resumed after the scope it ran in was disposed. It is
// not a failure to show: whoever awaits such work ignores it.
class TaskScopeDisposed final : public std::exception {
public:
    const char* what() const noexcept override { return "the task's scope was disposed"; }
};

} // namespace ostrel
