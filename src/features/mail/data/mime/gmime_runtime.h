#pragma once

namespace ostrel {

// Initialises GMime once per process. GMime must be initialised before any
// thread uses it; every entry point that parses or builds MIME calls this
// first, and the IMAP session calls it on the UI thread when it is made.
void ensureGMimeInitialised();

} // namespace ostrel
