#pragma once
// The demo: a newcomer watches a whole test of all four phases, with a
// simulated subject answering the real prompts. Nothing is stored unless
// the examiner presses Save.

#include "SimulatedObserver.h"

namespace zeltran {

class Session;
struct Forms;

struct DemoOptions {
    ObserverParams subject;
    unsigned seed = 1;
    int startDelayMs = 1500; // before "All four phases" is pressed
    int lookMs = 2500;       // each map and table stays up this long
};

// Before the front panel shows: a demo subject, and on a screen that was
// never calibrated a provisional calibration from the screen's own size, so
// that letter sizes mean something. Returns the calibration to put back.
struct DemoCalibration {
    bool provisional = false;
    float WheelDiam = 0;
    float ViewerDist = 0;
};
DemoCalibration PrepareDemoSession(Session& session, int screenWidthPx, int screenHeightPx,
                                   double pixelPitchMm);

// Opens the test-mode window for the demo subject and presses "All four
// phases"; returns when the examiner closes the window. The provisional
// calibration is then taken back.
void RunDemo(Session& session, Forms& forms, const DemoOptions& options,
             const DemoCalibration& calibration);

} // namespace zeltran
