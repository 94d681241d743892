#pragma once
// The visual angle of a letter recorded in millimetres on the screen, seen
// from the test's viewing distance: in minutes of arc and as logMAR.

#include <optional>

namespace zeltran {

// Height of the letter in minutes of arc: arctan(0.1 × mm / cm) in degrees
// × 60, the same angle the Snellen units use. nullopt without a viewing
// distance or without a letter size (an uncalibrated screen records 0 mm).
std::optional<double> LetterArcmin(double letterMM, double distanceCm);

// logMAR of the letter: log10(height in minutes of arc / 5); a 5-arcmin
// letter (stroke one minute) is 0.0. nullopt when LetterArcmin is.
std::optional<double> LetterLogMAR(double letterMM, double distanceCm);

} // namespace zeltran
