#include "core/async/rethrow_if_disposed.h"

#include "core/async/task_scope_disposed.h"

#include <exception>

namespace ostrel {

void rethrowIfDisposed()
{
    const std::exception_ptr failure = std::current_exception();
    try {
        std::rethrow_exception(failure);
    } catch (const TaskScopeDisposed&) {
        throw;
    } catch (...) {
        // Stays with the caller's catch block.
    }
}

} // namespace ostrel
