#pragma once
// The trial loop and the test protocols, free of widgets. A trial is one
// stimulus flashed at one point of the wheel followed by the examiner's entry
// of what the subject reported; a protocol decides where the stimuli go, how
// large they are and when its phase ends. The engine drives a SubjectScreen
// and waits on an Examiner; it writes the session's test record.

#include "Examiner.h"
#include "Scoring.h"
#include "Session.h"
#include "SubjectScreen.h"
#include "VirtualKeys.h"

#include <QPoint>
#include <QString>

#include <array>
#include <functional>
#include <optional>

namespace zeltran {

// The neighbours of the Local centre in the order they are shown, as
// (dSpoke, dRing); the seventh, (-1, -1), is the fixation point when the
// centre lies on ring 1.
inline constexpr std::array<std::array<int, 2>, 9> LocalOffsets{
    {{-1, +1}, {0, 0}, {-1, 0}, {+1, +1}, {+1, 0}, {0, +1}, {-1, -1}, {+1, -1}, {0, -1}}};

inline constexpr const char* SaveQuestion = "Last data not saved and will be lost. Save it?";
inline constexpr const char* BestSizeMessage = "This is already the best size adjustment";
inline constexpr const char* PauseEditText = "Edit and press Pause again";
inline constexpr QRgb LabelGray = 0xFF808080;

// Text of the refusal of a grid sequence longer than a phase can hold.
QString SequenceTooLongMessage(int points, bool fovealTrials);
// "More than 64 trials.\n\rFirst, save this test"
QString TooManyTrialsMessage();

class TrialEngine {
public:
    TrialEngine(Session& s, SubjectScreen& screen, Examiner& examiner);

    Session& session() { return m_s; }
    SubjectScreen& screen() { return *m_screen; }
    Examiner& examiner() { return *m_examiner; }
    // The demo swaps in an examiner that answers for the subject.
    void setExaminer(Examiner& examiner) { m_examiner = &examiner; }

    // --- Hooks set by the program (all optional) ---
    // The pause before each trial; the real CoarseWait unless replaced.
    std::function<void(double seconds)> coarseWait;
    // The time of day as a fraction of a day, for the test's duration.
    std::function<double()> timeOfDay;
    // Stores the test record (the data base's StoreTest), which empties it
    // on success and keeps it when the store failed.
    std::function<void()> storeTest;
    // The front panel refreshes its test information after each run.
    std::function<void()> onRunClosed;
    // The test-mode window repaints (its buttons follow the record).
    std::function<void()> onRepaint;

    // --- State of the answer entry ---
    // One character per trial of the run and one blank slot for the trial
    // under way; CursorPos (1-based) marks the slot being typed.
    QString AnswerLine = QStringLiteral(" ");
    int CursorPos = 1;
    bool Paused = false;
    bool AnswerDone = false;
    int AnswerLen() const { return int(AnswerLine.size()); }
    // The stimulus of the trial under way.
    QString StimulusText;
    QPoint MousePoint;
    // Size-ladder position (1..12) of the next foveal catch trial.
    int FovealStep = 1;
    // Places of the Global sequence given to the foveal catch trials.
    std::array<bool, MaxTrials + 1> FovealSet{};

    // --- Phase data ---
    // The node of each trial of phases 1..4, in trial order.
    TGridPoint PhasePoints[NumPhases][MaxGridPoints + 1]{};
    // The results map's state: the phase shown, its region centre and the
    // node the examiner picked.
    MapState Map;
    // The next results map lets the examiner pick a node (the map's prompt
    // is showing); the map clears it when it closes.
    bool PickOnMap = false;
    std::optional<float> SuggestedSizeAdjust;
    // The last stimulus drawn.
    ShownStimulus LastShown;

    // --- The trial loop ---
    void PrepareTestScreen();
    // Picks and shows the stimulus of trial t at p; writes TrialShown.
    ShownStimulus PresentTrial(QPoint p, int phase, int first, int last, int t);
    // Waits for the answer of the trial just shown and files it. Returns
    // false when the examiner aborted (Escaped is then set).
    bool AnswerEntry(int phase);
    void ShowAnswerLine();
    // The pause-and-edit mode between Manual clicks.
    void PauseEditor(int phase);
    void ScoreTrial(int phase, int t);

    enum class ClickResult {
        Refused,  // too near the rim: beep, no trace
        TooMany,  // a 65th trial: message, nothing shown
        Answered, // one trial done and scored
        Escaped,  // the examiner aborted: the screen closes
    };
    // One Manual trial at a click on the test screen.
    ClickResult ManualTrial(QPoint click);
    // Keys reaching the test screen itself (Manual). Returns true when the
    // screen is to close. The Ctrl key's option panel is the window's.
    bool ScreenKeyDown(KeyPress key);
    // The test screen closed: the test's number and duration.
    void RunClosed();

    // --- The protocols ---
    void ComputePhaseResults(int phase);
    // Returns false when the grid sequence does not fit a phase (refused
    // with a message, nothing run).
    bool RunGlobal();
    void RunLocal();
    void RunThreshold();
    void RunWords();
    void ChooseLocalCentre();
    void ChooseThreshCentre();
    void ShowManualResults();
    // The Insert key on the test screen: the map of the current phase.
    void ShowCurrentResults();
    // Asks before unsaved results are overwritten: Yes stores them, No
    // discards them. Returns false when they are still held afterwards (the
    // store failed), so that nothing overwrites them.
    bool SaveOrDiscard();

    // The test-mode window's protocol buttons.
    void ProtocolGlobal();
    void ProtocolLocal();
    void ProtocolThreshold();
    void ProtocolWords();
    void ProtocolAll4();
    void ProtocolManual();

private:
    struct PhasePlan {
        int phase = 0;
        QString title;
        int count = 0;
        int first = 0;
        int last = 0;
        bool pointerCheck = true;
        std::function<TGridPoint(int t)> node;
        std::function<void(int t)> beforeTrial;
        std::function<bool(int t)> stopAfter;
    };
    // The common frame of an automatic phase.
    void RunPhase(const PhasePlan& plan);
    bool WholeWordForm(int phase) const;
    bool AnswerWord(int phase);
    bool AnswerLetter(int phase);
    void EndAnswer();
    // Left and Right while paused.
    void MoveCursor(uint16_t key);
    // An answer key typed at the cursor.
    void TypeAnswer(int phase, uint16_t key);
    void Wait(double seconds);
    void ShowMap(int phase, TGridPoint centre);
    void OpenTable(int phase, TGridPoint centre);
    void Repaint();

    Session& m_s;
    SubjectScreen* m_screen;
    Examiner* m_examiner;
};

} // namespace zeltran
