#pragma once
// The show-cursor counter: the mouse cursor is visible while the count is at
// least 0. Hiding is an application-wide blank override cursor, so it holds
// over every window, the test screen included.

namespace zeltran {

// One step of the counter: +1 shows, −1 hides. Returns the new count.
int ShowCursorStep(bool show);
// The current count (0 at start: visible).
int CursorDisplayCount();
// Hides the cursor once, then steps the counter until it equals n.
void SetCursorCount(int n);

} // namespace zeltran
