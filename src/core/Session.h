#pragma once
// The one process-wide session: screen geometry and calibration, the grid in
// force, gray levels, test parameters, the current subject and test header,
// the stimuli table and the in-memory test record. One instance is created in
// main() and passed by reference; tests create their own.

#include "ImportHeader.h"

#include <QRgb>
#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <random>

namespace zeltran {

// A node of the polar grid. Spoke 1 points right, spokes follow
// counter-clockwise; ring 0 is the fixation centre.
struct TGridPoint {
    int32_t Spoke = 0;
    int32_t Ring = 0;
    friend bool operator==(const TGridPoint&, const TGridPoint&) = default;
};

inline constexpr TGridPoint NoPoint{0, 0};
inline constexpr TGridPoint FovealPoint{1, 0};

// Phases of a test; the per-phase arrays below are indexed by them.
enum Phase : int { PhaseManual = 0, PhaseGlobal = 1, PhaseLocal = 2, PhaseThreshold = 3, PhaseWords = 4 };
inline constexpr int NumPhases = 5;

// Bounds of the fixed-size tables. Every reader and writer keeps to them.
inline constexpr int MaxTrials = 64;     // trials a phase
inline constexpr int MaxRings = 10;
inline constexpr int MaxSpokes = 16;
inline constexpr int MaxGridPoints = 80; // points a sequence
inline constexpr int MaxSequences = 10;
inline constexpr int MaxStimuli = 100;   // last index of the stimuli table
inline constexpr int MaxTextLen = 5;     // shown stimulus and answer
inline constexpr int NumGrayLevels = 16;
inline constexpr int NumSizeSteps = 12;

// Score codes of one answer.
enum ScoreValue : uint8_t { ScoreNone = 0, ScoreWrong = 1, ScoreRight = 2 };

// Stimulus types of the parameters window, stored as S, E or C.
enum StimulusType : int { StimSloan = 0, StimTumblingE = 1, StimLandoltC = 2 };

struct TrialPosition {
    float Direction = 0; // degrees counter-clockwise from the right, [0, 360)
    float Eccentric = 0; // degrees from fixation
};

// The trials of one test, grouped by phase. Trial indices run 1..64 as the
// rest of the program counts them; index 0 is unused.
struct TestRecord {
    std::array<uint8_t, NumPhases> PhaseTrialCount{};
    TrialPosition TrialPos[NumPhases][MaxTrials + 1]{};
    double TrialLetSize[NumPhases][MaxTrials + 1]{};
    uint8_t TrialScore[NumPhases][MaxTrials + 1]{};
    QString TrialShown[NumPhases][MaxTrials + 1];
    QString TrialAnswer[NumPhases][MaxTrials + 1];
    std::array<uint8_t, MaxTrials> TrialOrder{};
    // Score of each node of a phase, [phase][spoke 1..16][ring 0..10]; 0 where
    // no trial was shown. Filled by the test modes, read by the results map.
    uint8_t ScoreMap[NumPhases][MaxSpokes + 1][MaxRings + 1]{};
    // Nodes picked on the results map for the Local and Threshold phases.
    TGridPoint LocalCentre = NoPoint;
    TGridPoint ThreshCentre = NoPoint;
};

extern const std::array<const char*, 3> EyeNames;
extern const std::array<const char*, 2> NoYes;
extern const std::array<const char*, 2> PolarityNames;
extern const std::array<char, 3> StimTypeLetters;
// The stimulus types as the examiner reads them, in StimType order.
extern const std::array<const char*, 3> StimTypeNames;
// The phases as titled on screen and paper, and as named in files and on
// zeltran-cli's command line.
extern const std::array<const char*, NumPhases> PhaseNames;
extern const std::array<const char*, NumPhases> PhaseKeys;
extern const std::array<const char*, 2> DefaultGridTable;
extern const std::array<float, NumSizeSteps> DefaultSizeSteps;

class Session {
public:
    Session();

    // The folder the settings, grid, stimuli, help and tone files live in.
    QString WorkDir;
    QString filePath(const QString& name) const;

    // Ticks a second of the steady clock used by the waits.
    int64_t PerfFrequency = 0;

    // Screen geometry and calibration.
    float ViewerDist = 0;
    float WheelDiam = 0;
    float MaxEccent = 8;
    float WheelAngl = 9;
    float WheelMargin = 1;
    float FieldSize = 0;
    float WheelSize = 0;
    float Distance = 0;

    // Grid in force.
    uint8_t NumSpokes = 16;
    uint8_t NumRings = 8;
    int32_t NumGridPoints = 0;
    uint8_t NumSequences = 1;
    std::array<float, MaxRings + 1> RingRadius{};          // 1..NumRings
    TGridPoint GridPoints[MaxSequences + 1][MaxGridPoints + 1]{}; // [seq 1..][point 1..]
    uint8_t GridIndex = 0;
    std::array<QString, 2> GridTable;
    QString GridFileName;
    QString GridFileName0;
    QString GridComment;

    // Derived wheel geometry (ComputeWheelGeometry).
    double SpokeStep = 0;
    double EighthStep = 0;
    double PointerHalfAngle = 0;
    double SinHalfStep = 0;
    double CosEighthStep = 0;
    std::array<double, MaxRings + 1> RingEcc{};    // 0..NumRings
    std::array<double, MaxSpokes + 1> SpokeAngle{}; // 1..NumSpokes

    // Display and gray levels.
    std::array<QRgb, NumGrayLevels> GrayColors{};
    std::array<float, NumGrayLevels> GrayLuminance{};
    uint8_t myForegrInd = 0;
    uint8_t myBackgrInd = 15;
    QString FontName = QStringLiteral("ztSloan1");
    float Contrast = 0;

    // Test parameters.
    float StimDuration = 0.25f;
    float DelayScale = 1.0f;
    float WordWait = 0.1f;
    uint8_t LetterSpacing = 3;
    float SizeAdjust = 1.0f;
    float TestSizeAdjust = 1.0f;
    float MinSizeAdjust = 1.0f;
    uint8_t MinSizeStep = 1;
    uint8_t SizeStep = 1;
    std::array<float, NumSizeSteps> SizeSteps = DefaultSizeSteps;
    float FontHeightRatio = 1.59459f;
    bool ConstLetSize = false;
    bool ManualMode = true;
    int StimType = StimSloan; // the parameters window's stimulus type

    // Menu options of the front panel. Three are kept in Session.ini line 4.
    QString OptionFlags; // first 5 characters of line 4, as read
    bool WarnNewName = true;
    bool FullWords = false;
    bool RandomFovealTrials = true;
    bool CentFix = false;

    // Subject and current test header.
    QString LastName;
    QString FirstName;
    int32_t PersIndex = 0;
    bool NameChosen = false;
    int32_t TestNum = 0;
    uint8_t EyeIndex = 1;
    bool Dilated = false;
    float OptCorrection = 0;
    double TestDuration = 0; // days
    double TestStartTime = 0; // time of day (days) at which the parameters window started the test
    int32_t newPeID = 1;
    int32_t newTest = 1;
    QString DBAlias;
    // The alias as Session.ini holds it, or as last opened: a failed open
    // empties DBAlias but never the alias written back.
    QString DBAliasKept;
    bool PersonalAvailable = false;
    bool SessionChanged = false;
    // Start-up has just filled this working folder from the shipped files:
    // its default data base is then created without a question.
    bool WorkFolderNew = false;
    bool Escaped = false;
    int32_t LoopIndex = 0;

    // Stimuli table: 1..10 Sloan letters, 11..14 directions, 15.. words.
    std::array<QString, MaxStimuli + 1> Stimuli;
    uint8_t SloanFirst = 1, SloanLast = 10;
    uint8_t DirFirst = 11, DirLast = 14;
    uint8_t WordFirst = 15, WordLast = 14;
    uint8_t LetterFirst = 1, LetterLast = 10;
    QString LastStimulus;

    // The in-memory test record.
    TestRecord rec;
    // The header of an imported test, and the texts of a retrieved one.
    zeltran::ImportHeader ImportHeader;

    // Called by ResetTestRecord so that the front panel can repaint.
    std::function<void()> onRecordReset;

    // Random source of the session; seeded from the clock at start-up, by tests at will.
    std::mt19937 rng;
    int random(int n);   // uniform in 0..n-1 (0 when n <= 0)
    double random01();   // uniform in [0, 1)
};

} // namespace zeltran
