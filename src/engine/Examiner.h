#pragma once
// What the examiner does during a test: answers the key and word prompts,
// picks nodes on the results map and opens the results table. The key and
// word prompts with the real results windows are one implementation, the
// simulated examiner with its simulated subject another.

#include "Scoring.h"
#include "SubjectScreen.h"
#include "VirtualKeys.h"

#include <QString>

#include <optional>

namespace zeltran {

// How the word prompt was left: the closing key, and on Enter the word as
// typed.
struct WordReply {
    KeyPress closing;
    std::optional<QString> word; // set when the examiner pressed Enter
};

class Examiner {
public:
    virtual ~Examiner() = default;

    // The key prompt: the first key after its lock-out. The arrow keys come
    // as the letters L, U, R, D, except Left and Right while the answer
    // entry is paused.
    virtual KeyPress waitKey(bool paused) = 0;
    // The blind word prompt for a trial of the given phase.
    virtual WordReply waitWord(int phase) = 0;
    // The results map of map.CurrentPhase, shown modally. With pick set the
    // examiner may click a node; the map leaves it in map.SelectedPoint.
    // suggestedSizeAdjust is the map's threshold suggestion, if any.
    virtual void showResultsMap(MapState& map, bool pick,
                                std::optional<float> suggestedSizeAdjust) = 0;
    // The results table of map.CurrentPhase, shown modally.
    virtual void openResultsTable(MapState& map) = 0;
    virtual void showHelp(const QString& file) {}
    virtual void beep() {}
    // Told of every stimulus right after it was drawn.
    virtual void stimulusShown(const ShownStimulus& shown) {}
};

} // namespace zeltran
