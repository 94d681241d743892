/*
 * Simulates a test subject and the examiner who types and clicks for it. ParseObserverParams turns
 * a "key=value" list into ObserverParams, which the SimulatedObserver then holds. respond decides
 * each answer: a scotoma check first, then a recognition draw, then a guess draw, and otherwise a
 * wrong text. pickNode and manualPlaces choose where the examiner clicks on the results maps and
 * in Manual runs. Every random choice draws from the one seeded m_rng, so the same seed and the
 * same sequence of calls give the same run.
 */
#include "SimulatedObserver.h"

#include <QStringList>
#include <QtMath>

#include <algorithm>
#include <cmath>

namespace zeltran {

namespace {

// Leaves out untouched and returns false on text that is not a number or that is NaN or infinite.
// Surrounding blanks are ignored.
bool parseNumber(const QString& text, double& out) {
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return false;
    out = v;
    return true;
}

// The node nearest to a place on the wheel, as the examiner reads the map.
TGridPoint nodeOf(const Session& s, const TrialPosition& pos) {
    // Clamping keeps the RingRadius index and the division by spokes in range for a session with
    // zero or too many spokes or rings.
    const int spokes = std::clamp<int>(s.NumSpokes, 1, MaxSpokes);
    const int rings = std::clamp<int>(s.NumRings, 1, MaxRings);
    const double field = s.FieldSize > 0 ? s.FieldSize : s.MaxEccent;
    const double outer = s.RingRadius[rings];
    int ring = 0;
    // Ring 0, the fovea, starts as the candidate, with its distance taken from eccentricity 0.
    double best = std::abs(double(pos.Eccentric));
    for (int r = 1; r <= rings; ++r) {
        // Ring radii are scaled so that the outermost ring sits at the field size. The field size
        // falls back to MaxEccent when FieldSize is not positive.
        const double e = outer != 0 ? s.RingRadius[r] / outer * field : 0.0;
        const double d = std::abs(pos.Eccentric - e);
        if (d < best) {
            best = d;
            ring = r;
        }
    }
    if (ring == 0)
        return FovealPoint;
    const double step = 360.0 / spokes;
    // Rounds to the nearest spoke and wraps past 360. With 8 spokes the step is 45, and direction
    // 350 gives lround(7.78) = 8, 8 % 8 = 0, so spoke 1.
    const int spoke = int(std::lround(pos.Direction / step)) % spokes + 1;
    return {spoke, ring};
}

// Counts spokes around the wheel in the shorter direction. With 8 spokes, spokes 1 and 8 give d =
// 7 and a result of 1.
int spokeDistance(int a, int b, int spokes) {
    const int d = std::abs(a - b) % spokes;
    return std::min(d, spokes - d);
}

} // namespace

Status ParseObserverParams(const QString& text, ObserverParams& params) {
    // Edits a copy, so any failure returns with params unchanged. Empty text succeeds and changes
    // nothing.
    ObserverParams p = params;
    bool scotomaGiven = false;
    const QStringList items = text.split(QLatin1Char(','), Qt::SkipEmptyParts);
    for (const QString& raw : items) {
        const QString item = raw.trimmed();
        const int eq = item.indexOf(QLatin1Char('='));
        // Rejects items with no '=' and items with an empty key.
        if (eq <= 0)
            return Status::failure(
                QStringLiteral("Observer option '%1' is not KEY=VALUE").arg(item));
        // Keys match in any letter case. For keys other than scotoma, a repeated key keeps its
        // last value.
        const QString key = item.left(eq).trimmed().toLower();
        const QString value = item.mid(eq + 1).trimmed();
        double v = 0;
        if (key == QLatin1String("scotoma")) {
            const QStringList parts = value.split(QLatin1Char(':'));
            Scotoma sc;
            if (parts.size() != 3 || !parseNumber(parts[0], sc.direction) ||
                !parseNumber(parts[1], sc.eccentricity) || !parseNumber(parts[2], sc.radius) ||
                sc.eccentricity < 0 || sc.radius <= 0)
                return Status::failure(
                    QStringLiteral(
                        "Bad scotoma '%1': give DIRECTION:ECCENTRICITY:RADIUS in degrees, "
                        "eccentricity at least 0 and radius above 0")
                        .arg(value));
            // The first scotoma given replaces any set before; later ones add.
            if (!scotomaGiven)
                p.scotomas.clear();
            scotomaGiven = true;
            p.scotomas.append(sc);
            continue;
        }
        // Every key other than scotoma needs a number, so this check runs before the key is
        // matched.
        if (!parseNumber(value, v))
            return Status::failure(QStringLiteral("Observer option '%1' needs a number").arg(key));
        if (key == QLatin1String("threshold")) {
            if (v <= 0)
                return Status::failure(
                    QStringLiteral("The threshold must be above 0 minutes of arc"));
            p.threshold = v;
        } else if (key == QLatin1String("slope")) {
            if (v < 0)
                return Status::failure(QStringLiteral("The slope must not be negative"));
            p.slope = v;
        } else if (key == QLatin1String("steepness")) {
            if (v <= 0)
                return Status::failure(QStringLiteral("The steepness must be above 0"));
            p.steepness = v;
        } else if (key == QLatin1String("lapse")) {
            if (v < 0 || v > 1)
                return Status::failure(QStringLiteral("The lapse rate must lie between 0 and 1"));
            p.lapse = v;
        } else if (key == QLatin1String("guess")) {
            if (v < 0 || v > 1)
                return Status::failure(QStringLiteral("The guess rate must lie between 0 and 1"));
            p.guess = v;
        } else if (key == QLatin1String("pause")) {
            if (v < 0 || v > 60000)
                return Status::failure(QStringLiteral("The pause must lie between 0 and 60000 ms"));
            // Truncated toward zero, so 900.7 becomes 900.
            p.pauseMs = int(v);
        } else {
            return Status::failure(QStringLiteral("Unknown observer option '%1'").arg(key));
        }
    }
    params = p;
    return {};
}

QString ObserverKeysHelp() {
    return QStringLiteral(
        "  threshold=ARCMIN   letter height read half the time at fixation (default 3)\n"
        "  slope=ARCMIN       what each degree of eccentricity adds to it (default 1)\n"
        "  steepness=B        steepness of the psychometric function (default 6)\n"
        "  lapse=P            share of letters missed by inattention (default 0.01)\n"
        "  guess=P            chance of guessing an unread letter right\n"
        "                     (default 0.1 for letters and words, 0.25 for Es and Cs)\n"
        "  scotoma=DIR:ECC:RADIUS\n"
        "                     a disc of the field where nothing is seen, in degrees:\n"
        "                     direction counter-clockwise from the right, eccentricity\n"
        "                     of its centre, radius; may be given more than once\n"
        "  pause=MS           pause before each answer in the demo (default 900)\n");
}

// Takes the parameters by value and seeds the generator. Two observers built with the same seed
// give identical answers to identical calls.
SimulatedObserver::SimulatedObserver(ObserverParams params, uint32_t seed)
    : m_p(std::move(params)), m_rng(seed) {}

// A draw in [0, 1).
double SimulatedObserver::uniform() {
    return std::uniform_real_distribution<double>(0.0, 1.0)(m_rng);
}

// For n of 0 or 1 this returns 0 without drawing, so the generator does not advance.
int SimulatedObserver::below(int n) {
    return n <= 1 ? 0 : std::uniform_int_distribution<int>(0, n - 1)(m_rng);
}

double SimulatedObserver::thresholdAt(double eccentricity) const {
    // A negative eccentricity counts as 0. With the defaults, 10° gives 3 + 1 × 10 = 13 arcmin.
    return m_p.threshold + m_p.slope * std::max(0.0, eccentricity);
}

double SimulatedObserver::recognitionProbability(double sizeArcmin, double eccentricity) const {
    // The negated test also rejects NaN sizes.
    if (!(sizeArcmin > 0))
        return 0.0;
    const double ratio = sizeArcmin / thresholdAt(eccentricity);
    // A logistic function of the log size ratio. A ratio of 1 gives 0.5. With steepness 6, a ratio
    // of 2 gives 1/(1 + 1/64) ≈ 0.985.
    return 1.0 / (1.0 + std::pow(ratio, -m_p.steepness));
}

bool SimulatedObserver::inScotoma(double direction, double eccentricity) const {
    const double a = qDegreesToRadians(direction);
    // Converts polar degrees to Cartesian coordinates so that distances can be compared in degrees
    // of field. The boundary counts as inside: a point 1.5° from the centre of a scotoma of radius
    // 2 is unseen.
    const double x = eccentricity * std::cos(a), y = eccentricity * std::sin(a);
    for (const Scotoma& sc : m_p.scotomas) {
        const double b = qDegreesToRadians(sc.direction);
        const double dx = x - sc.eccentricity * std::cos(b), dy = y - sc.eccentricity * std::sin(b);
        if (std::hypot(dx, dy) <= sc.radius)
            return true;
    }
    return false;
}

double SimulatedObserver::guessRate(int stimType) const {
    // This tests whether the optional is set, not whether it is nonzero, so an explicit guess=0
    // disables guessing.
    if (m_p.guess)
        return *m_p.guess;
    return stimType == StimSloan ? 0.1 : 0.25;
}

QString SimulatedObserver::otherThan(const Session& s, const ShownStimulus& shown) {
    // A null QChar when the text is empty. No letter then matches it, so every candidate is kept.
    const QChar firstChar = shown.text.isEmpty() ? QChar() : shown.text.front().toUpper();
    QStringList others;
    const int first = std::clamp(shown.first, 1, MaxStimuli);
    const int last = std::clamp(shown.last, 1, MaxStimuli);
    // Collects distinct stimulus texts of the shown range whose first letter, in any case, differs
    // from the shown one.
    for (int i = first; i <= last; ++i) {
        const QString& t = s.Stimuli[i];
        if (!t.isEmpty() && t.front().toUpper() != firstChar && !others.contains(t))
            others.append(t);
    }
    if (others.isEmpty()) {
        // A range of one text: name another Sloan letter.
        static const QString sloan = QStringLiteral("CDHKNORSVZ");
        // At least nine of the ten letters differ from firstChar, so the draw below always has a
        // candidate.
        for (QChar c : sloan)
            if (c != firstChar)
                others.append(QString(c));
    }
    return others[below(int(others.size()))];
}

QString SimulatedObserver::respond(const Session& s, const ShownStimulus& shown) {
    // A scotoma returns "/" before any draw, so unseen stimuli consume no random numbers.
    if (inScotoma(shown.direction, shown.eccentricity))
        return QStringLiteral("/");
    const double p =
        recognitionProbability(shown.sizeArcmin, shown.eccentricity) * (1.0 - m_p.lapse);
    // The order of the two draws is fixed. Changing it changes every later answer for the same
    // seed.
    if (uniform() < p)
        return shown.text;
    // A word is a word whatever shape the letters of the test take.
    if (uniform() < guessRate(shown.word ? StimSloan : shown.stimType))
        return shown.text;
    // The text named here never starts with the shown letter.
    return otherThan(s, shown);
}

KeyPress SimulatedObserver::keyFor(const QString& report) {
    if (report.isEmpty() || report.front() == QLatin1Char('/') ||
        report.front() == QLatin1Char(' '))
        return {vk::Space, 0};
    // Letters are uppercased, so "k" gives the code of 'K'. Characters other than A–Z and 0–9 fall
    // back to the space bar.
    const QChar c = report.front().toUpper();
    const ushort u = c.unicode();
    if ((u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9'))
        return {uint16_t(u), 0};
    return {vk::Space, 0};
}

TGridPoint SimulatedObserver::pickNode(const Session& s, const MapState& map) {
    const int phase = map.CurrentPhase;
    if (phase >= NumPhases)
        return NoPoint;
    const int spokes = std::clamp<int>(s.NumSpokes, 1, MaxSpokes);
    const int rings = std::clamp<int>(s.NumRings, 1, MaxRings);
    // Caps the trial count so that the TrialPos and TrialScore rows are not read past MaxTrials.
    const int count = std::min<int>(s.rec.PhaseTrialCount[phase], MaxTrials);
    QList<TGridPoint> best;
    int bestBadness = -1;
    // Only rings 1 to rings−1 are candidates. The outermost ring is never picked.
    for (int r = 1; r < rings; ++r) {
        for (int sp = 1; sp <= spokes; ++sp) {
            const TGridPoint node{sp, r};
            if (!NodePickAccepted(s, map, node))
                continue;
            int badness = 0;
            for (int t = 1; t <= count; ++t) {
                const TGridPoint at = nodeOf(s, s.rec.TrialPos[phase][t]);
                // A foveal trial counts only toward ring-1 nodes. Any other trial counts toward a
                // node one ring and one spoke away or closer, but not toward its own node.
                const bool near = at.Ring == 0 ? r == 1
                                               : (at != node && std::abs(at.Ring - r) <= 1 &&
                                                  spokeDistance(at.Spoke, sp, spokes) <= 1);
                if (near)
                    badness += ScoreRight - std::min<int>(s.rec.TrialScore[phase][t], ScoreRight);
            }
            // bestBadness starts at −1, so the first accepted node starts the list even with
            // badness 0. Ties accumulate and one is chosen at random.
            if (badness > bestBadness) {
                bestBadness = badness;
                best.clear();
            }
            if (badness == bestBadness)
                best.append(node);
        }
    }
    if (best.isEmpty())
        return NoPoint;
    return best[below(int(best.size()))];
}

QList<TrialPosition> SimulatedObserver::manualPlaces(const Session& s, int count) {
    const double field = s.FieldSize > 0 ? s.FieldSize : s.MaxEccent;
    QList<TrialPosition> places;
    for (int i = 0; i < count; ++i) {
        TrialPosition p;
        p.Direction = float(uniform() * 360.0);
        // Eccentricity runs from 0.5° to 90% of the field. A 20° field gives 0.5 to 18. A field of
        // 0.55° or less gives exactly 0.5.
        p.Eccentric = float(0.5 + uniform() * std::max(0.0, field * 0.9 - 0.5));
        places.append(p);
    }
    return places;
}

int SimulatedObserver::answerPauseMs() {
    // Scales the pause by 0.6 to 1.4, so 900 ms becomes 540 to 1260 ms, truncated.
    return int(m_p.pauseMs * (0.6 + 0.8 * uniform()));
}

} // namespace zeltran
