// The protocols: the common frame of an automatic phase, Global, Local,
// Threshold and Words, the node picks on the results map, the phase scores
// and the question that protects unsaved results.
#include "TrialEngine.h"

#include "MessageBox.h"
#include "SharedRoutines.h"

#include <QtMath>

#include <algorithm>

namespace zeltran {

QString SequenceTooLongMessage(int points, bool fovealTrials) {
    QString text =
        QStringLiteral("The grid's sequences have %1 points, more than one phase can hold "
                       "(%2 trials, %3 points with random foveal trials).")
            .arg(points)
            .arg(MaxTrials)
            .arg(MaxTrials - 4);
    if (fovealTrials && points <= MaxTrials)
        text += QStringLiteral("\n\rTurn off Random Foveal Trials or choose another grid");
    else
        text += QStringLiteral("\n\rChoose another grid");
    return text;
}

// Every automatic phase runs through this frame. It readies the screen and waits for the key that
// starts the phase, then shows one trial per pass and scores the phase once the screen closes. The
// status line shows plan.count, but the loop runs at most MaxTrials passes so that t stays inside
// the per-trial arrays.
void TrialEngine::RunPhase(const PhasePlan& plan) {
    const int phase = plan.phase;
    PrepareTestScreen();
    screen().setUpLeft(plan.title, LabelGray);
    screen().setStatus(QStringLiteral("Press a key to start"));
    screen().setUpRight(QString(), LabelGray);
    screen().showRun();

    // An abort key here sets Escaped, so the loop runs no trial; the screen is still closed and
    // the results recomputed below.
    m_s.Escaped = IsAbortKey(examiner().waitKey(false));
    const int count = std::min(plan.count, MaxTrials);
    for (int t = 1; t <= count && !m_s.Escaped; ++t) {
        // What the record holds for trial t now: an earlier run's trial while
        // the phase's count still covers it (a rerun's first trial).
        const TGridPoint earlierNode = PhasePoints[phase][t];
        const QString earlierShown = m_s.rec.TrialShown[phase][t];
        const double earlierSize = m_s.rec.TrialLetSize[phase][t];
        // The node is recorded before beforeTrial and before the stimulus, so PresentTrial and any
        // later scoring see this trial's place.
        const TGridPoint node = plan.node(t);
        PhasePoints[phase][t] = node;
        if (plan.beforeTrial)
            plan.beforeTrial(t);
        const QPoint p = screen().nodePixel(node);
        // Turning the pointers by half their spacing moves them away from the stimulus place
        // before it is flashed.
        if (plan.pointerCheck && screen().pointerOverlap(p))
            screen().rotatePointers(screen().pointerSpacing() / 2);
        screen().setStatus(QStringLiteral("%1 of %2").arg(t).arg(plan.count));
        Wait(RandomDelay(m_s));
        const ShownStimulus shown = PresentTrial(p, phase, plan.first, plan.last, t);
        // The size is stored as soon as the stimulus is drawn, so the restore below must put back
        // the earlier trial's size as well.
        m_s.rec.TrialLetSize[phase][t] = shown.letterSizeMM;
        if (!AnswerEntry(phase)) {
            // The trial under way is not counted. Where it overwrote a trial
            // still counted, that trial gets its own stimulus and place back,
            // so it is not scored and mapped against another's answer.
            if (t <= m_s.rec.PhaseTrialCount[phase]) {
                PhasePoints[phase][t] = earlierNode;
                m_s.rec.TrialShown[phase][t] = earlierShown;
                m_s.rec.TrialLetSize[phase][t] = earlierSize;
            }
            break;
        }
        // The count grows only after an answer, so it holds the answered trials. On a rerun it is
        // set to t, which drops the earlier run's later trials from the count.
        m_s.rec.PhaseTrialCount[phase] = uint8_t(t);
        if (plan.stopAfter && plan.stopAfter(t))
            break;
    }
    // The results are computed however the loop ended (escape, unanswered trial or stopAfter),
    // over the trials counted so far.
    screen().closeRun();
    RunClosed();
    ComputePhaseResults(phase);
}

// Rebuilds a phase's score map from scratch. Each counted trial is rescored and its polar position
// stored, and its score is written at its node, so a later trial at the same node replaces an
// earlier one. Spokes and rings are clamped so the map indices stay inside the arrays.
void TrialEngine::ComputePhaseResults(int phase) {
    if (phase < PhaseGlobal || phase >= NumPhases)
        return;
    auto& map = m_s.rec.ScoreMap[phase];
    for (auto& spoke : map)
        std::fill(std::begin(spoke), std::end(spoke), uint8_t(0));
    const int spokes = std::clamp<int>(m_s.NumSpokes, 1, MaxSpokes);
    const int rings = std::clamp<int>(m_s.NumRings, 1, MaxRings);
    const int count = std::min<int>(m_s.rec.PhaseTrialCount[phase], MaxTrials);
    for (int t = 1; t <= count; ++t) {
        ScoreTrial(phase, t);
        const TGridPoint node = PhasePoints[phase][t];
        m_s.rec.TrialPos[phase][t] = screen().nodeToPolar(node);
        const uint8_t score = m_s.rec.TrialScore[phase][t];
        // A node with ring 0 goes to every spoke's centre cell. A node off the grid (spoke out of
        // range, ring beyond NumRings or negative) is still scored and placed, but stays out of
        // the map.
        if (node.Ring > 0 && node.Ring <= rings && node.Spoke >= 1 && node.Spoke <= spokes) {
            map[node.Spoke][node.Ring] = score;
        } else if (node.Ring == 0) {
            // The centre belongs to every spoke.
            for (int s = 1; s <= spokes; ++s)
                map[s][0] = score;
        }
    }
}

// Returns false when the phase was refused or no grid is loaded. It returns true once the phase
// has run, even if it was escaped at once.
bool TrialEngine::RunGlobal() {
    const bool foveal = m_s.RandomFovealTrials;
    const int points = m_s.NumGridPoints;
    // A sequence that would not fit the phase's 64 trials is refused whole.
    if (points + (foveal ? 4 : 0) > MaxTrials) {
        MessageBox::show(SequenceTooLongMessage(points, foveal), MessageBox::Kind::Warning);
        return false;
    }
    if (points < 1 || m_s.NumSequences < 1)
        return false; // no grid in force
    // The sequences are numbered from 1, so q is 1 plus a draw over the available sequences.
    const int q = 1 + m_s.random(std::min<int>(m_s.NumSequences, MaxSequences));
    // A local copy, with room to spare, so the foveal trials are inserted without touching the
    // grid's own sequence.
    TGridPoint sequence[MaxGridPoints + 5]{};
    std::copy(std::begin(m_s.GridPoints[q]), std::end(m_s.GridPoints[q]), sequence);
    // The marks are cleared on every run so that no foveal mark from an earlier run survives.
    // InsertFovealTrials returns the lengthened count.
    FovealSet.fill(false);
    int count = points;
    if (foveal)
        count = InsertFovealTrials(m_s, sequence, MaxTrials, FovealSet.data());
    screen().setPointers(8, M_PI / 8);

    PhasePlan plan;
    plan.phase = PhaseGlobal;
    plan.title = QStringLiteral(" Global testing");
    plan.count = count;
    plan.first = m_s.LetterFirst;
    plan.last = m_s.LetterLast;
    plan.pointerCheck = false;
    // The lambda holds sequence by reference; this is sound only because RunPhase finishes before
    // sequence goes out of scope. Trial t reads sequence[t], from index 1.
    plan.node = [&sequence](int t) { return sequence[t]; };
    RunPhase(plan);
    return true;
}

void TrialEngine::RunLocal() {
    const TGridPoint c = m_s.rec.LocalCentre;
    // The map never offers the outermost ring, whose outward neighbours
    // would lie off the grid.
    if (c.Spoke <= 0 || c.Ring <= 0 || c.Ring >= m_s.NumRings)
        return;
    PhasePlan plan;
    plan.phase = PhaseLocal;
    plan.title = QStringLiteral(" Local testing");
    // Around ring 1 the three inward neighbours are the one fixation point.
    plan.count = c.Ring == 1 ? 7 : 9;
    plan.first = m_s.LetterFirst;
    plan.last = m_s.LetterLast;
    plan.node = [this, c](int t) {
        const auto& d = LocalOffsets[t - 1];
        return TGridPoint{WrapSpoke(m_s, c.Spoke + d[0]), c.Ring + d[1]};
    };
    RunPhase(plan);
}

// Repeats the trial at the picked node, once per size step, until a letter is read whole. The
// guard's negated form also refuses a NaN SizeAdjust.
void TrialEngine::RunThreshold() {
    const TGridPoint at = Map.SelectedPoint;
    if (!(m_s.SizeAdjust >= 1.001f) || at.Spoke <= 0)
        return;
    PhasePlan plan;
    plan.phase = PhaseThreshold;
    plan.title = QStringLiteral(" Thresholding");
    plan.count = NumSizeSteps;
    plan.first = m_s.LetterFirst;
    plan.last = m_s.LetterLast;
    plan.node = [at](int) { return at; };
    // Each step overwrites SizeAdjust before its stimulus is drawn. If no answer matches,
    // SizeAdjust is left at the last step.
    plan.beforeTrial = [this](int t) { m_s.SizeAdjust = m_s.SizeSteps[t - 1]; };
    // Stop at the first letter read whole; SizeAdjust keeps that step.
    plan.stopAfter = [this](int t) {
        return m_s.rec.TrialAnswer[PhaseThreshold][t] == m_s.rec.TrialShown[PhaseThreshold][t];
    };
    RunPhase(plan);
}

// Five word trials at the picked node, drawn from the word range. LoopIndex carries the trial
// number into the presentation.
void TrialEngine::RunWords() {
    const TGridPoint at = Map.SelectedPoint;
    if (at.Spoke <= 0)
        return;
    PhasePlan plan;
    plan.phase = PhaseWords;
    plan.title = QStringLiteral("Testing by words");
    plan.count = 5;
    plan.first = m_s.WordFirst;
    plan.last = m_s.WordLast;
    plan.node = [at](int) { return at; };
    plan.beforeTrial = [this](int t) { m_s.LoopIndex = t; };
    RunPhase(plan);
}

// SelectedPoint is reset before the map opens, so a map closed without a pick leaves NoPoint, not
// an earlier choice.
void TrialEngine::ShowMap(int phase, TGridPoint centre) {
    SuggestedSizeAdjust = PrepareResults(m_s, Map, phase, centre);
    Map.SelectedPoint = NoPoint;
    examiner().showResultsMap(Map, PickOnMap, SuggestedSizeAdjust);
    // The map's prompt goes when it closes.
    PickOnMap = false;
}

void TrialEngine::OpenTable(int phase, TGridPoint centre) {
    SuggestedSizeAdjust = PrepareResults(m_s, Map, phase, centre);
    examiner().openResultsTable(Map);
}

void TrialEngine::ChooseLocalCentre() {
    ShowMap(PhaseGlobal, NoPoint);
    m_s.rec.LocalCentre = Map.SelectedPoint;
}

// The Threshold and Words runs read Map.SelectedPoint itself. ThreshCentre keeps a copy in the
// record.
void TrialEngine::ChooseThreshCentre() {
    ShowMap(PhaseLocal, m_s.rec.LocalCentre);
    m_s.rec.ThreshCentre = Map.SelectedPoint;
}

void TrialEngine::ShowManualResults() {
    ShowMap(PhaseManual, NoPoint);
}

void TrialEngine::ShowCurrentResults() {
    ShowMap(Map.CurrentPhase, NoPoint);
}

// Returns true when the caller may go on. After a Yes, the answer depends on whether storeTest
// emptied the record, so a failed or absent store keeps the trials and blocks the new run. A No
// discards them.
bool TrialEngine::SaveOrDiscard() {
    if (!AnyTrials(m_s))
        return true;
    if (MessageBox::askYesNo(QString::fromLatin1(SaveQuestion))) {
        if (storeTest)
            storeTest();
        return !AnyTrials(m_s);
    }
    ResetTestRecord(m_s);
    return true;
}

void TrialEngine::Repaint() {
    if (onRepaint)
        onRepaint();
}

// Only a Global phase that already holds trials prompts the question.
void TrialEngine::ProtocolGlobal() {
    // A test that could not be stored is not overwritten.
    if (m_s.rec.PhaseTrialCount[PhaseGlobal] > 0 && !SaveOrDiscard())
        return;
    m_s.ManualMode = false;
    if (RunGlobal())
        ChooseLocalCentre(); // only displays: the map's prompt is not showing
    Repaint();
}

// The Global results are recomputed first so the map shows the record as it stands. PickOnMap
// makes this first map ask for the Local centre.
void TrialEngine::ProtocolLocal() {
    m_s.ManualMode = false;
    PickOnMap = true;
    ComputePhaseResults(PhaseGlobal);
    ChooseLocalCentre();
    RunLocal();
    // Only displays the Local map; Threshold and Words pick their node.
    ChooseThreshCentre();
    Repaint();
}

// This is the same lower bound that RunThreshold checks, here told to the examiner instead of
// passed over silently.
void TrialEngine::ProtocolThreshold() {
    if (m_s.SizeAdjust < 1.001f) {
        MessageBox::show(QString::fromLatin1(BestSizeMessage));
        return;
    }
    m_s.ManualMode = false;
    PickOnMap = true;
    ComputePhaseResults(PhaseLocal);
    ChooseThreshCentre();
    RunThreshold();
    OpenTable(PhaseThreshold, m_s.rec.LocalCentre);
    Repaint();
}

void TrialEngine::ProtocolWords() {
    m_s.ManualMode = false;
    PickOnMap = true;
    ComputePhaseResults(PhaseLocal);
    ChooseThreshCentre();
    RunWords();
    OpenTable(PhaseWords, m_s.rec.LocalCentre);
    Repaint();
}

// Global, Local, Threshold and Words in turn. Each later step runs only while Escaped is clear, so
// an escape ends the chain at that point. The Threshold table opens only if that phase ran trials;
// the Words table opens whenever Words was reached.
void TrialEngine::ProtocolAll4() {
    if (m_s.rec.PhaseTrialCount[PhaseGlobal] > 0 && !SaveOrDiscard())
        return;
    m_s.ManualMode = false;
    if (!RunGlobal()) {
        Repaint();
        return;
    }
    if (!m_s.Escaped) {
        PickOnMap = true;
        ChooseLocalCentre();
        Repaint();
    }
    if (!m_s.Escaped)
        RunLocal();
    if (!m_s.Escaped) {
        PickOnMap = true;
        ChooseThreshCentre();
        Repaint();
    }
    if (!m_s.Escaped) {
        RunThreshold();
        if (m_s.rec.PhaseTrialCount[PhaseThreshold] > 0)
            OpenTable(PhaseThreshold, m_s.rec.LocalCentre);
        Repaint();
    }
    if (!m_s.Escaped) {
        RunWords();
        OpenTable(PhaseWords, m_s.rec.LocalCentre);
    }
    Repaint();
}

// Escaped is cleared here because Manual has no starting key. runModal blocks while the examiner's
// clicks become the trials.
void TrialEngine::ProtocolManual() {
    if (m_s.rec.PhaseTrialCount[PhaseManual] > 0 && !SaveOrDiscard())
        return;
    m_s.ManualMode = true;
    PrepareTestScreen();
    m_s.Escaped = false;
    screen().setUpLeft(QStringLiteral("Click the mouse"), LabelGray);
    screen().setUpRight(QStringLiteral("at points of interest"), LabelGray);
    screen().setStatus(QString());
    Map.CurrentPhase = PhaseManual;
    screen().runModal();
    RunClosed();
    ShowManualResults();
    Repaint();
}

} // namespace zeltran
