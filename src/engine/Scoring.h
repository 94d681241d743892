#pragma once
// Scoring of one phase and the state of the results map, free of widgets so
// that the rules can be checked without a screen.

#include "Session.h"

#include <QString>

#include <optional>

namespace zeltran {

// What the results map shows and what the examiner picked on it. The test
// modes read SelectedPoint after the map closes; the results table reads
// CurrentPhase (and the session's TrialOrder).
struct MapState {
    uint8_t CurrentPhase = PhaseManual;
    TGridPoint MapCentre = NoPoint;     // centre of the outlined Local region
    TGridPoint SelectedPoint = NoPoint; // node chosen by clicking
    float ThresholdSnellen = 0;         // Snellen denominator of the threshold letter
};

// Sets the phase and region centre, sorts the phase's trials into
// rec.TrialOrder and, for a Threshold phase with trials, returns the size
// adjustment at which its last letter would have been drawn, snapped onto
// the size ladder. No suggestion without a usable viewing distance.
std::optional<float> PrepareResults(Session& s, MapState& map, int phase, TGridPoint centre);

// Twenty times the stroke width in minutes of arc of a letter of the given
// height (mm) seen from the given distance (cm): the Snellen denominator.
double SnellenDenominator(double letterMM, double distanceCm);

// Weight of a trial on ring r (r >= 1) in the weighted score.
int RingWeight(int ring);

// The eight sums of the phase score, in the order of the score text:
// weighted score and maximum, the same without the foveal trials, the plain
// count of recognised letters (half credit 0.5) and trials, the same without
// the foveal trials.
struct PhaseScore {
    float A = 0, E = 0; // weighted score / maximum
    float B = 0, F = 0; // weighted, without fovea
    float C = 0, G = 0; // linear
    float D = 0, H = 0; // linear, without fovea
};

PhaseScore ComputePhaseScore(const Session& s, int phase);
// "Score: ... (without fovea ...)" and "Linear: ..." on two lines.
QString ScoreText(const PhaseScore& score);

// Whether a click on node may choose it as the next centre: a recognised
// node of the map's phase, neither the fovea nor on the outermost ring, and
// not the node already selected.
bool NodePickAccepted(const Session& s, const MapState& map, TGridPoint node);

// Units of the letter-size column of the results table.
enum LetterUnit : int {
    UnitMM = 0,
    UnitMUnits = 1,
    UnitPoints = 2,
    UnitFraction = 3,
    UnitVisus = 4,
    UnitLogMAR = 5
};
inline constexpr int NumLetterUnits = 6;
// The unit's name as the unit choice lists it ("mm", "M units", ...).
QString LetterUnitName(int unit);
// A letter height (mm on the screen) in one unit; the Snellen units and
// logMAR need the viewing distance (cm) and read "-" without a usable one.
QString FormatLetterSize(double letterMM, double distanceCm, int unit);

} // namespace zeltran
