/*
 * Runs one test headlessly. The options are checked, messages are captured through the MessageBox
 * observer, the session is loaded from the working folder, and the screen and size adjustment are
 * laid out. Then the observer, examiner and trial engine are wired together and the chosen
 * protocols run. Every recorded trial is printed, followed by the Global score when that phase has
 * trials.
 */
#include "Simulation.h"

#include "InMemoryScreen.h"
#include "MessageBox.h"
#include "PerfClock.h"
#include "Scoring.h"
#include "SessionFile.h"
#include "SharedRoutines.h"
#include "SimulatedExaminer.h"
#include "TrialEngine.h"

#include <QTextStream>
#include <QTime>
#include <QtMath>

#include <cmath>

namespace zeltran {

namespace {

// A screen of 0.25 mm pixels, for a working folder that was never calibrated.
constexpr double DefaultPixelPitchCm = 0.025;

// Prints a tab-separated table with one row per recorded trial, phase by phase, trials numbered
// from 1, with the count capped at MaxTrials.
void printTrials(const Session& s, QTextStream& out) {
    out << "phase\ttrial\teccentricity\tdirection\tshown\tanswer\tscore\tletter_mm\n";
    for (int p = 0; p < NumPhases; ++p) {
        for (int t = 1; t <= std::min<int>(s.rec.PhaseTrialCount[p], MaxTrials); ++t) {
            const TrialPosition& pos = s.rec.TrialPos[p][t];
            out << PhaseNames[p] << '\t' << t << '\t'
                << QString::asprintf("%.2f", double(pos.Eccentric)) << '\t'
                << QString::asprintf("%.1f", double(pos.Direction)) << '\t'
                << s.rec.TrialShown[p][t] << '\t' << s.rec.TrialAnswer[p][t] << '\t'
                << int(s.rec.TrialScore[p][t]) << '\t'
                << QString::asprintf("%.2f", s.rec.TrialLetSize[p][t]) << '\n';
        }
    }
}

} // namespace

QStringList SimulationProtocols() {
    return {QStringLiteral("manual"),    QStringLiteral("global"), QStringLiteral("local"),
            QStringLiteral("threshold"), QStringLiteral("words"),  QStringLiteral("all")};
}

// The protocol name and the screen size are checked before anything global is changed or loaded.
Status RunSimulation(const SimulationOptions& o, QTextStream& out, QStringList* messages) {
    const QString protocol = o.protocol.toLower();
    if (!SimulationProtocols().contains(protocol))
        return Status::failure(
            QStringLiteral("Unknown protocol '%1' (choose one of %2)")
                .arg(o.protocol, SimulationProtocols().join(QStringLiteral(", "))));
    if (o.width < 100 || o.height < 100 || o.width > 20000 || o.height > 20000)
        return Status::failure(
            QStringLiteral("The screen must be between 100 and 20000 pixels each way"));

    MessageBox::clearHistory();
    MessageBox::setObserver([messages](const MessageBox::Shown& m) {
        if (messages)
            messages->append(displayText(m.text));
    });
    // Its destructor clears the observer on every return, including a failed LoadSession.
    struct ObserverReset {
        ~ObserverReset() { MessageBox::setObserver(nullptr); }
    } observerReset;

    Session s;
    s.WorkDir = o.workDir;
    s.PerfFrequency = QueryPerfFrequency();
    if (Status st = LoadSession(s); !st)
        return st;
    ApplyOptionFlags(s);
    // One seed fixes both the session's generator and, through the derived seed below, the
    // observer's.
    s.rng.seed(o.seed);

    // The front panel's start-up: the screen laid out, the smallest usable
    // size adjustment in force; choosing the subject keeps it for the test.
    InMemoryScreen screen(s, o.width, o.height);
    screen.geometry().ComputeMinSizeAdjust(s);
    s.TestSizeAdjust = s.SizeAdjust;
    // The negated test also catches a NaN diameter. Example: with R = 500 px the wheel is 25 cm,
    // and at a WheelAngl of 10° the distance is 12.5 / tan 10° ≈ 70.9 cm.
    if (!(s.WheelDiam > 0)) {
        s.WheelDiam = float(2 * screen.geometry().R * DefaultPixelPitchCm);
        s.ViewerDist = float(s.WheelDiam / 2 / std::tan(qDegreesToRadians(double(s.WheelAngl))));
        if (messages)
            messages->append(
                QStringLiteral("The screen is not calibrated: simulating 0.25 mm pixels, a wheel "
                               "of %1 cm seen from %2 cm")
                    .arg(double(s.WheelDiam), 0, 'f', 1)
                    .arg(double(s.ViewerDist), 0, 'f', 1));
    }
    // Start: the viewing distance goes with the test, the clock starts.
    s.Distance = s.ViewerDist;
    // The start time is stored as a fraction of a day: noon gives 0.5.
    s.TestStartTime = QTime::currentTime().msecsSinceStartOfDay() / 86400000.0;

    SimulatedObserver observer(o.observer, o.seed ^ 0x5eed5eedu);
    SimulatedExaminer examiner(s, observer);
    TrialEngine engine(s, screen, examiner);
    // A no-op wait, so the run does not pause in real time.
    engine.coarseWait = [](double) {};

    // Clicks o.manualClicks places chosen by the observer, converted from polar degrees to pixels,
    // and stops at the first click the engine reports as Escaped.
    screen.modalDriver = [&] {
        for (const TrialPosition& place : observer.manualPlaces(s, o.manualClicks)) {
            const QPoint p = screen.geometry().PolarToPixel(place.Direction, place.Eccentric);
            if (engine.ManualTrial(p) == TrialEngine::ClickResult::Escaped)
                return;
        }
    };

    if (protocol == QLatin1String("manual")) {
        engine.ProtocolManual();
    } else if (protocol == QLatin1String("all")) {
        engine.ProtocolAll4();
        if (!s.Escaped)
            engine.ProtocolManual();
    } else {
        // Every protocol except "manual" and "all" starts with Global. Local follows for all but
        // "global", then Threshold or Words when named.
        engine.ProtocolGlobal();
        if (protocol != QLatin1String("global"))
            engine.ProtocolLocal();
        if (protocol == QLatin1String("threshold"))
            engine.ProtocolThreshold();
        else if (protocol == QLatin1String("words"))
            engine.ProtocolWords();
    }

    printTrials(s, out);
    if (s.rec.PhaseTrialCount[PhaseGlobal] > 0)
        out << '\n' << ScoreText(ComputePhaseScore(s, PhaseGlobal)) << '\n';
    out.flush();
    return {};
}

} // namespace zeltran
