#pragma once
// Small routines shared by every part of the program.

#include "Session.h"

#include <QString>

namespace zeltran {

// Empties the test record (the trial arrays keep their old contents) and
// forgets the Local and Threshold centres.
void ResetTestRecord(Session& s);
bool AnyTrials(const Session& s);
int FirstPhaseWithTrials(const Session& s); // -1 when none
bool OnePhaseOnly(const Session& s);

// Fills rec.TrialOrder with the trial numbers of one phase by ascending
// eccentricity, ties by ascending direction, equal keys by trial number.
void SortTrials(Session& s, int phase);

// A random stimulus text from entries first..last, never the previous one
// when the range offers another.
QString PickStimulus(Session& s, int first, int last);

// Mixes four foveal trials into a sequence of NumGridPoints points.
// points is indexed 1..; returns the new count (NumGridPoints + 4), or 0 when
// the result would not fit in capacity entries (the sequence is unchanged).
// When fovealSet is given (capacity + 1 entries), entry i is set for each
// place i given to the centre and cleared for every other place.
int InsertFovealTrials(Session& s, TGridPoint* points, int capacity, bool* fovealSet = nullptr);

int WrapSpoke(const Session& s, int i);
float SnapToSizeStep(const Session& s, float x);
double PolarAngle(double y, double x);
QString FormatFixed2(double x);
bool PointsEqual(const TGridPoint& a, const TGridPoint& b);
uint8_t ScoreCode(int stored);
double RandomDelay(Session& s);
void ComputeWheelGeometry(Session& s);
QString FormatTestDuration(double days);
QRgb GrayColor(const Session& s, int index);

// Truncates a text to the width of a stimulus or answer field.
inline QString FitText(const QString& t, int width = MaxTextLen) { return t.left(width); }

} // namespace zeltran
