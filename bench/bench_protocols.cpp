// Whole protocols on the in-memory screen with the simulated subject: how
// fast the engine runs a test headless (the waits are skipped).
#include "GridFile.h"
#include "InMemoryScreen.h"
#include "Session.h"
#include "SessionFile.h"
#include "SharedRoutines.h"
#include "SimulatedExaminer.h"
#include "SimulatedObserver.h"
#include "TrialEngine.h"

#include <benchmark/benchmark.h>

#include <QFile>

using namespace zeltran;

namespace {

// Initialises the stimulus letters before Stimuli.ini is parsed, then applies the 32@8x4 grid from
// the build's data directory; false when either file cannot be opened or parsed, which the
// benchmark turns into a skip.
bool loadShipped(Session& s) {
    InitStimulusLetters(s);
    QFile stim(QStringLiteral(ZELTRAN_DATA_DIR "/Stimuli.ini"));
    QFile grid(QStringLiteral(ZELTRAN_DATA_DIR "/32@8x4.grd"));
    if (!stim.open(QIODevice::ReadOnly) || !grid.open(QIODevice::ReadOnly))
        return false;
    GridData g;
    if (!ParseStimuliIni(s, stim.readAll()).ok() ||
        !ParseGridFile(grid.readAll(), grid.fileName(), g).ok())
        return false;
    ApplyGrid(s, g);
    s.WheelDiam = 27;
    s.RandomFovealTrials = true;
    return true;
}

void BM_AllFourPhases(benchmark::State& state) {
    Session s;
    if (!loadShipped(s)) {
        state.SkipWithError("shipped data not found");
        return;
    }
    InMemoryScreen screen(s);
    SimulatedObserver subject({}, 1);
    SimulatedExaminer examiner(s, subject);
    TrialEngine engine(s, screen, examiner);
    engine.coarseWait = [](double) {};
    int64_t trials = 0;
    for (auto _ : state) {
        // Each iteration clears the record and sets SizeAdjust again before running the protocol,
        // so every timed run starts from the same state.
        ResetTestRecord(s);
        s.SizeAdjust = 2.5f;
        engine.ProtocolAll4();
        // Trial counts of all NumPhases phases add up across every iteration.
        for (int p = 0; p < NumPhases; ++p)
            trials += s.rec.PhaseTrialCount[p];
    }
    // kIsRate divides the total by the elapsed time: 400 trials per run over 2 runs taking 0.1 s
    // in all reports 8000 trials/s.
    state.counters["trials/s"] = benchmark::Counter(double(trials), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_AllFourPhases)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
