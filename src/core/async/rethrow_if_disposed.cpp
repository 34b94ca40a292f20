#include "core/async/rethrow_if_disposed.h"

#include "core/async/task_scope_disposed.h"

namespace ostrel {

void rethrowIfDisposed()
{
    try {
        throw;
    } catch (...) {
        rethrowIfDisposed();
        // Stays with the caller's catch block.
    }
}

} // namespace ostrel
