#pragma once
// Waits until the display has carried out everything the program sent it,
// so that a flushed stimulus is really on the screen when the wait returns.

namespace zeltran {

// Under X: one round trip to the server, with no event delivered to the
// program meanwhile. Elsewhere the flush is already complete: nothing to do.
// True when a round trip was made.
bool CompleteDisplayFlush();

} // namespace zeltran
