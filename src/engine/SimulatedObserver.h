#pragma once
// A simulated subject with the examiner who types for it. It answers each
// stimulus from what was actually drawn: the letter height in minutes of arc
// and the eccentricity, through a psychometric function whose threshold
// grows linearly with eccentricity, a guess rate, and optional scotomas
// (discs of the field where nothing is seen). On the results maps it picks a
// recognised node next to the worst region, as an examiner would. Every
// choice comes from its own seeded generator.

#include "Scoring.h"
#include "Session.h"
#include "Status.h"
#include "SubjectScreen.h"
#include "VirtualKeys.h"

#include <QList>
#include <QString>

#include <cstdint>
#include <optional>
#include <random>

namespace zeltran {

// A disc of the field where nothing is seen: its centre as a direction and
// eccentricity, and its radius, all in degrees.
struct Scotoma {
    double direction = 0;
    double eccentricity = 0;
    double radius = 0;
};

struct ObserverParams {
    // Letter height (minutes of arc) recognised half the time at fixation,
    // before guessing, and what each degree of eccentricity adds to it.
    double threshold = 3.0;
    double slope = 1.0;
    // Steepness of the psychometric function on a log scale of size.
    double steepness = 6.0;
    // Share of trials missed by inattention whatever the size.
    double lapse = 0.01;
    // Chance that a letter not recognised is guessed right; by default one
    // in ten for letters and words, one in four for tumbling Es and Landolt Cs.
    std::optional<double> guess;
    QList<Scotoma> scotomas;
    // The demo's pause before each answer, milliseconds.
    int pauseMs = 900;
};

// Parses "key=value,key=value,..." into params (keys of ObserverKeysHelp).
// On an unknown key or a bad value params is left unchanged.
Status ParseObserverParams(const QString& text, ObserverParams& params);
// One line per key, for the command line's help.
QString ObserverKeysHelp();

class SimulatedObserver {
public:
    explicit SimulatedObserver(ObserverParams params = {}, uint32_t seed = 1);

    const ObserverParams& params() const { return m_p; }

    // The letter height recognised half the time at an eccentricity.
    double thresholdAt(double eccentricity) const;
    // Probability of recognising (not guessing) a letter of that height.
    double recognitionProbability(double sizeArcmin, double eccentricity) const;
    bool inScotoma(double direction, double eccentricity) const;
    double guessRate(int stimType) const;

    // What the subject reports for a stimulus: its text ("/" when nothing
    // was seen). For a word only its first letter decides: recognised, the
    // word is read; otherwise another word of the range is named.
    QString respond(const Session& s, const ShownStimulus& shown);
    // The key the examiner types for a report: the space bar for "/", else
    // the code of its first character.
    static KeyPress keyFor(const QString& report);

    // The node an examiner picks on the results map of map.CurrentPhase: a
    // node the map accepts, next to as many misses as possible; NoPoint
    // when none is accepted.
    TGridPoint pickNode(const Session& s, const MapState& map);
    // Places (direction, eccentricity in degrees) an examiner clicks in a
    // Manual run.
    QList<TrialPosition> manualPlaces(const Session& s, int count);
    // A human-like pause before an answer, milliseconds.
    int answerPauseMs();

private:
    QString otherThan(const Session& s, const ShownStimulus& shown);
    double uniform();
    int below(int n);

    ObserverParams m_p;
    std::mt19937 m_rng;
};

} // namespace zeltran
