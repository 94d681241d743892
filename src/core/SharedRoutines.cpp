/*
 * Holds small helpers shared across the program. They cover the test record's state, trial
 * ordering, stimulus and foveal-trial selection, spoke and size-step arithmetic, wheel geometry
 * derived from the grid and screen values, and display texts and colours. Most read or write the
 * Session passed in, so calls such as SortTrials or ComputeWheelGeometry rely on its counts and
 * grid fields being set first.
 */
#include "SharedRoutines.h"

#include <QtMath>

#include <cmath>

namespace zeltran {

// Only the counts and centres are cleared; the callback runs last so a repaint sees the empty
// record.
void ResetTestRecord(Session& s) {
    s.rec.PhaseTrialCount.fill(0);
    s.rec.LocalCentre = NoPoint;
    s.rec.ThreshCentre = NoPoint;
    if (s.onRecordReset)
        s.onRecordReset();
}

bool AnyTrials(const Session& s) { return FirstPhaseWithTrials(s) >= 0; }

int FirstPhaseWithTrials(const Session& s) {
    for (int p = 0; p < NumPhases; ++p)
        if (s.rec.PhaseTrialCount[p] > 0)
            return p;
    return -1;
}

// True only when exactly one phase holds trials.
bool OnePhaseOnly(const Session& s) {
    int n = 0;
    for (int p = 0; p < NumPhases; ++p)
        if (s.rec.PhaseTrialCount[p] > 0)
            ++n;
    return n == 1;
}

// Selection sort over at most 64 trials: each pass takes the smallest untaken position.
void SortTrials(Session& s, int phase) {
    if (phase < 0 || phase >= NumPhases)
        return;
    const int count = std::min<int>(s.rec.PhaseTrialCount[phase], MaxTrials);
    bool taken[MaxTrials + 1] = {};
    const auto less = [](const TrialPosition& a, const TrialPosition& b) {
        return a.Eccentric < b.Eccentric || (a.Eccentric == b.Eccentric && a.Direction < b.Direction);
    };
    for (int place = 0; place < count; ++place) {
        // The comparison looks at eccentricity first, so a position beats this bound only with
        // eccentricity below 180, or exactly 180 and direction below 360.
        TrialPosition best{360.0f, 180.0f};
        int bestIndex = 0;
        for (int k = 1; k <= count; ++k) {
            if (!taken[k] && less(s.rec.TrialPos[phase][k], best)) {
                best = s.rec.TrialPos[phase][k];
                bestIndex = k;
            }
        }
        // Nothing beats the starting bound only for positions outside the
        // field; such trials keep their recording order.
        for (int k = 1; bestIndex == 0 && k <= count; ++k)
            if (!taken[k])
                bestIndex = k;
        // bestIndex is never 0 here: while place < count some trial remains untaken.
        taken[bestIndex] = true;
        s.rec.TrialOrder[place] = static_cast<uint8_t>(bestIndex);
    }
}

QString PickStimulus(Session& s, int first, int last) {
    first = std::clamp(first, 0, MaxStimuli);
    last = std::clamp(last, 0, MaxStimuli);
    QString result;
    // A single entry or an empty range such as 15..14 (no words loaded) returns Stimuli[first]
    // without drawing.
    if (first >= last) {
        result = s.Stimuli[first];
    } else {
        // Redraw while the pick repeats the previous stimulus; when every
        // entry of the range is the same text a repeat is accepted. A blank
        // entry (an empty line of the words file) would show nothing and be
        // scored as not seen: it is redrawn too while the range holds a text.
        const auto shows = [](const QString& t) { return !t.trimmed().isEmpty(); };
        bool anyShown = false;
        bool anyOther = false;
        for (int i = first; i <= last; ++i) {
            if (!shows(s.Stimuli[i]))
                continue;
            anyShown = true;
            anyOther = anyOther || s.Stimuli[i] != s.LastStimulus;
        }
        // The loop ends because each redraw condition holds only when the range has an acceptable
        // entry to draw.
        do {
            result = s.Stimuli[first + s.random(last - first + 1)];
        } while ((anyShown && !shows(result)) || (anyOther && result == s.LastStimulus));
    }
    s.LastStimulus = result;
    return result;
}

int InsertFovealTrials(Session& s, TGridPoint* points, int capacity, bool* fovealSet) {
    const int oldCount = s.NumGridPoints;
    const int count = oldCount + 4;
    // Below four old points step would be 0 and all four picks would land on place 1.
    if (oldCount < 4 || count > capacity)
        return 0;
    // With 32 points, count is 36 and step 8, so the foveal places fall one each in 1..8, 9..16,
    // 17..24 and 25..32. These ranges never overlap, and exactly 32 places remain for the old
    // points in order.
    const int step = count / 4 - 1;
    bool foveal[MaxGridPoints + 5] = {};
    for (int k = 1; k <= 4; ++k)
        foveal[s.random(step) + step * (k - 1) + 1] = true;
    TGridPoint out[MaxGridPoints + 5];
    int next = 1;
    for (int i = 1; i <= count; ++i)
        out[i] = foveal[i] ? FovealPoint : points[next++];
    for (int i = 1; i <= count; ++i)
        points[i] = out[i];
    if (fovealSet)
        for (int i = 0; i <= capacity; ++i)
            fovealSet[i] = i <= count && foveal[i];
    return count;
}

// Maps any integer onto spokes 1..n: with 16 spokes, 0 gives 16, 17 gives 1 and -1 gives 15.
int WrapSpoke(const Session& s, int i) {
    const int n = s.NumSpokes;
    if (n <= 0)
        return 0;
    if (i < 0)
        i += n * ((-i + n - 1) / n);
    const int r = i % n;
    return r == 0 ? n : r;
}

// Rounds down to the step at or below x, assuming ascending steps: 2.2 gives 2.0, and values
// outside the table give its end steps.
float SnapToSizeStep(const Session& s, float x) {
    const auto& steps = s.SizeSteps;
    if (x <= steps.front())
        return steps.front();
    if (x >= steps.back())
        return steps.back();
    for (int i = 0; i + 1 < NumSizeSteps; ++i)
        if (steps[i] <= x && x < steps[i + 1])
            return steps[i];
    return steps.back();
}

// Angle of (x, y) in radians within [0, 2π): for x=-1, y=1, atan gives -π/4 and adding π yields
// 3π/4; the origin gives 0.
double PolarAngle(double y, double x) {
    double a;
    if (x == 0) {
        a = y > 0 ? M_PI / 2 : (y < 0 ? -M_PI / 2 : 0.0);
    } else {
        a = std::atan(y / x);
        if (x < 0)
            a += M_PI;
    }
    if (a < 0)
        a += 2 * M_PI;
    if (a >= 2 * M_PI)
        a -= 2 * M_PI;
    return a;
}

QString FormatFixed2(double x) { return QString::asprintf("%4.2f", x); }

bool PointsEqual(const TGridPoint& a, const TGridPoint& b) { return a == b; }

// Any stored value other than 0 and 1 counts as right.
uint8_t ScoreCode(int stored) {
    if (stored == 0)
        return ScoreNone;
    if (stored == 1)
        return ScoreWrong;
    return ScoreRight;
}

// Between 0.5 and 1.5 times DelayScale.
double RandomDelay(Session& s) { return (s.random01() + 0.5) * s.DelayScale; }

// With 16 spokes SpokeStep is π/8 and EighthStep π/64. Ring eccentricities scale the radii so the
// outer ring lands on MaxEccent: radii 10..80 with 8 rings and MaxEccent 8 give 1..8 degrees.
void ComputeWheelGeometry(Session& s) {
    const int spokes = std::clamp<int>(s.NumSpokes, 1, MaxSpokes);
    const int rings = std::clamp<int>(s.NumRings, 1, MaxRings);
    s.SpokeStep = 2 * M_PI / spokes;
    s.EighthStep = s.SpokeStep / 8;
    s.PointerHalfAngle = s.EighthStep * 1.5;
    s.RingEcc[0] = 0;
    const double outer = s.RingRadius[rings];
    for (int i = 1; i <= rings; ++i)
        s.RingEcc[i] = outer != 0 ? double(s.RingRadius[i]) / outer * s.MaxEccent : 0.0;
    for (int i = 1; i <= spokes; ++i)
        s.SpokeAngle[i] = (i - 1) * 360.0 / spokes;
    s.SinHalfStep = std::sin(s.SpokeStep / 2);
    s.CosEighthStep = std::cos(s.EighthStep);
}

QString FormatTestDuration(double days) {
    // hh:mm:ss, then minutes and seconds without a leading zero digit.
    const long long ms = std::llround(std::max(0.0, days) * 86400000.0);
    const long long secs = ms / 1000;
    const long long m = (secs / 60) % 60;
    const long long sec = secs % 60;
    // 0.001 day is 86400 ms, so 86 s gives "01:26" and then "1:26"; hours are dropped by the
    // modulo.
    QString t = QString::asprintf("%02lld:%02lld", m, sec);
    if (t.startsWith(QLatin1Char('0')))
        t.remove(0, 1);
    return t;
}

QRgb GrayColor(const Session& s, int index) {
    if (index >= 0 && index < NumGrayLevels)
        return s.GrayColors[index];
    // Indexes outside the gray table become a plain gray of that value, clamped to 0..255.
    const int v = std::clamp(index, 0, 255);
    return qRgb(v, v, v);
}

} // namespace zeltran
