#pragma once

namespace ostrel {

// Called first thing in the `catch` block of a coroutine that goes on after
// a failure: a TaskScopeDisposed is thrown on, so the coroutine still ends
// without touching its dead owner; any other failure stays caught.
void rethrowIfDisposed();

} // namespace ostrel
