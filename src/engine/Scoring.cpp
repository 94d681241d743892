#include "Scoring.h"

#include "SharedRoutines.h"
#include "VisualAngle.h"

#include <QtMath>

#include <algorithm>
#include <array>
#include <cmath>

namespace zeltran {

namespace {

// Weights of the rings 1..8, falling with eccentricity.
constexpr std::array<int, 9> RingWeights{0, 6, 4, 4, 3, 3, 2, 2, 1};

// Millimetres to mm, M units (1 M = 1.454 mm) and typographic points.
constexpr std::array<float, 3> UnitFactor{1.0f, 0.6877579f, 2.8346457f};

int trialCount(const Session& s, int phase) {
    return std::min<int>(s.rec.PhaseTrialCount[phase], MaxTrials);
}

// Whether the rings of the grid in force lie at equal steps (the default
// grid and any grid with radii k, 2k, 3k, ...).
bool equallySpaced(const Session& s, int rings) {
    const double outer = s.RingRadius[rings];
    for (int i = 1; i < rings; ++i)
        if (double(s.RingRadius[i]) * rings != i * outer)
            return false;
    return true;
}

// Nearer of rings i and i + 1 at fraction f of the way between them; half
// way goes to the even ring.
int nearer(int i, double f) {
    if (f > 0.5)
        return i + 1;
    if (f < 0.5)
        return i;
    return i % 2 == 0 ? i : i + 1;
}

// The grid's own ring of an eccentricity: the ring whose radius is nearest,
// half way to the even ring. Beyond the outermost ring (a Manual click out to
// the rim) the rings go on at the outermost spacing. On equally spaced rings
// this is round(rings × eccentricity / field), computed so. Settings never
// give a field of 0 degrees; should one arrive, everything off centre counts
// as the outermost ring rather than dividing by zero.
int ringIndex(const Session& s, float eccentric) {
    const int rings = std::clamp<int>(s.NumRings, 1, MaxRings);
    const double outer = s.RingRadius[rings];
    double x;
    if (!(s.FieldSize > 0)) {
        x = eccentric > 0 ? rings : 0;
    } else if (!(outer > 0) || equallySpaced(s, rings)) {
        x = std::nearbyint(double(rings) * double(eccentric) / double(s.FieldSize));
    } else {
        // Radii relative to the outermost ring, which lies at the field's edge.
        const double u = double(eccentric) / double(s.FieldSize) * outer;
        const auto radius = [&](int i) { return i == 0 ? 0.0 : double(s.RingRadius[i]); };
        if (u >= outer) {
            const double step = outer - radius(rings - 1);
            x = step > 0 ? rings + std::nearbyint((u - outer) / step) : rings;
        } else {
            int i = 0;
            while (i + 1 < rings && u >= radius(i + 1))
                ++i;
            const double span = radius(i + 1) - radius(i);
            x = span > 0 ? nearer(i, (u - radius(i)) / span) : i;
        }
    }
    // A negative eccentricity (only from a damaged record) counts as foveal;
    // the upper clamp merely keeps the conversion defined.
    return std::isnan(x) ? 0 : int(std::clamp(x, 0.0, 1000.0));
}

} // namespace

double SnellenDenominator(double letterMM, double distanceCm) {
    const double degrees = qRadiansToDegrees(std::atan(0.1 * letterMM / distanceCm));
    return degrees * 1200.0 / 5.0;
}

std::optional<float> PrepareResults(Session& s, MapState& map, int phase, TGridPoint centre) {
    if (phase < 0 || phase >= NumPhases)
        return std::nullopt;
    map.CurrentPhase = uint8_t(phase);
    map.MapCentre = centre;
    SortTrials(s, phase);
    // Only the Threshold phase suggests a size adjustment: for any other phase
    // the last trial of the sorted list is merely its most peripheral one, and
    // a value derived from it would mislead; the Size adjustment cell then
    // keeps what it shows.
    const int n = trialCount(s, PhaseThreshold);
    if (phase != PhaseThreshold || n == 0)
        return std::nullopt;
    // Without a viewing distance the letter's visual angle is unknown.
    if (!(s.Distance > 0))
        return std::nullopt;
    const int j = s.rec.TrialOrder[n - 1];
    map.ThresholdSnellen =
        float(SnellenDenominator(s.rec.TrialLetSize[PhaseThreshold][j], s.Distance));
    const float x = map.ThresholdSnellen / 20 - s.rec.TrialPos[PhaseThreshold][j].Eccentric * 0.4f;
    return SnapToSizeStep(s, x);
}

int RingWeight(int ring) {
    if (ring >= 1 && ring <= 8)
        return RingWeights[ring];
    // Grids with more than eight rings reach rings 9 and 10 (and a damaged
    // record may lie beyond the field). They weigh 1 like ring 8: the weights
    // fall with eccentricity and end at 1, so the outermost trials keep the
    // smallest weight and every trial off the fovea still counts.
    return ring > 8 ? 1 : 0;
}

PhaseScore ComputePhaseScore(const Session& s, int phase) {
    PhaseScore sc;
    if (phase < 0 || phase >= NumPhases)
        return sc;
    int k = 4; // weight of the next foveal trial
    const int n = trialCount(s, phase);
    for (int i = 1; i <= n; ++i) {
        const float score = std::min<int>(s.rec.TrialScore[phase][i], ScoreRight);
        const int ring = ringIndex(s, s.rec.TrialPos[phase][i].Eccentric);
        if (ring == 0) {
            sc.A += score * k;
            sc.E += 2 * k;
            sc.C += score * 0.5f;
            sc.G += 1;
            // The four foveal catch trials weigh 4, 3, 2, 1; any further one
            // weighs nothing rather than a negative weight, which would let a
            // correct answer lower the score.
            k = std::max(k - 1, 0);
        } else {
            const int w = RingWeight(ring);
            sc.A += w * score * 0.5f;
            sc.E += w;
            sc.B += w * score * 0.5f;
            sc.F += w;
            sc.C += score * 0.5f;
            sc.G += 1;
            sc.D += score * 0.5f;
            sc.H += 1;
        }
    }
    return sc;
}

QString ScoreText(const PhaseScore& c) {
    return QString::asprintf("Score: %.1f/%.0f (without fovea %.1f/%.0f)\n"
                             "Linear: %.1f/%.0f (without fovea %.1f/%.0f)",
                             double(c.A), double(c.E), double(c.B), double(c.F), double(c.C),
                             double(c.G), double(c.D), double(c.H));
}

bool NodePickAccepted(const Session& s, const MapState& map, TGridPoint node) {
    if (map.CurrentPhase >= NumPhases)
        return false;
    if (node.Spoke < 1 || node.Spoke > std::min<int>(s.NumSpokes, MaxSpokes))
        return false;
    if (node.Ring <= 0 || node.Ring >= std::min<int>(s.NumRings, MaxRings))
        return false; // the fovea, the largest circle, or off the grid
    if (s.rec.ScoreMap[map.CurrentPhase][node.Spoke][node.Ring] < ScoreRight)
        return false;
    return !PointsEqual(node, map.SelectedPoint);
}

QString LetterUnitName(int unit) {
    static const char* const names[NumLetterUnits] = {"mm",        "M units", "Points",
                                                      "Fractions", "Visus",   "logMAR"};
    return unit >= 0 && unit < NumLetterUnits ? QString::fromLatin1(names[unit]) : QString();
}

QString FormatLetterSize(double letterMM, double distanceCm, int unit) {
    switch (unit) {
    case UnitMM:
    case UnitMUnits:
        return QString::asprintf("%3.1f", double(UnitFactor[unit]) * letterMM);
    case UnitPoints:
        return QString::asprintf("%3.0f", double(UnitFactor[unit]) * letterMM);
    case UnitFraction:
    case UnitVisus: {
        if (!(distanceCm > 0) || !(letterMM > 0))
            return QStringLiteral("-");
        const double snellen = SnellenDenominator(letterMM, distanceCm);
        return unit == UnitFraction ? QString::asprintf("20/%2.0f", snellen)
                                    : QString::asprintf("%3.2f", 20.0 / snellen);
    }
    case UnitLogMAR: {
        const std::optional<double> logmar = LetterLogMAR(letterMM, distanceCm);
        if (!logmar)
            return QStringLiteral("-");
        const QString text = QString::asprintf("%.2f", *logmar);
        // A letter a hair under 5 minutes of arc is 0.00, not -0.00.
        return text == QLatin1String("-0.00") ? QStringLiteral("0.00") : text;
    }
    default:
        return {};
    }
}

} // namespace zeltran
