#pragma once
// The examiner of a headless run: starts every phase at once, types what
// the simulated subject reports, and picks nodes on the maps as the subject's
// results suggest. It keeps a log of the maps and tables it was shown.

#include "Examiner.h"
#include "SimulatedObserver.h"

#include <QList>

namespace zeltran {

class SimulatedExaminer : public Examiner {
public:
    SimulatedExaminer(Session& s, SimulatedObserver& observer);

    KeyPress waitKey(bool paused) override;
    WordReply waitWord(int phase) override;
    void showResultsMap(MapState& map, bool pick,
                        std::optional<float> suggestedSizeAdjust) override;
    void openResultsTable(MapState& map) override;
    void stimulusShown(const ShownStimulus& shown) override;

    struct MapShown {
        int phase = 0;
        bool pick = false;
        TGridPoint picked = NoPoint;
    };
    QList<MapShown> maps;
    QList<int> tables; // phases whose table was opened
    QList<ShownStimulus> stimuli;
    // What the subject reported for each stimulus, in the same order.
    QList<QString> reports;

private:
    Session& m_s;
    SimulatedObserver& m_observer;
    bool m_answerDue = false;
};

} // namespace zeltran
