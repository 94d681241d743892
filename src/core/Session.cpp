/*
 * Defines the shared name and default tables and the session's start-up state. That state is the
 * default ring radii, a gray ramp without luminances, the default grid table and a fixed seed. It
 * also resolves file names against the working folder and draws random numbers from the session's
 * generator.
 */
#include "Session.h"

#include <QDir>

namespace zeltran {

const std::array<const char*, 3> EyeNames = {"Left", "Right", "Binocular"};
const std::array<const char*, 2> NoYes = {"No", "Yes"};
const std::array<const char*, 2> PolarityNames = {"Dark on Light", "Light on Dark"};
const std::array<char, 3> StimTypeLetters = {'S', 'E', 'C'};
const std::array<const char*, 3> StimTypeNames = {"Sloan letters", "Tumbling Es", "Landolt Cs"};
const std::array<const char*, NumPhases> PhaseNames = {"Manual", "Global", "Local", "Threshold",
                                                       "Words"};
const std::array<const char*, NumPhases> PhaseKeys = {"manual", "global", "local", "threshold",
                                                      "words"};
const std::array<const char*, 2> DefaultGridTable = {
    "32@8x4.grd 32 test points on 4 rings",
    "40@8x5.grd 40 test points on 5 rings including parafoveal area"};
const std::array<float, NumSizeSteps> DefaultSizeSteps = {1.0f, 1.25f, 1.6f, 2.0f, 2.5f, 3.0f,
                                                          4.0f, 5.0f,  6.0f, 8.0f, 10.0f, 12.5f};

Session::Session() {
    // Radii 10, 20 … 100 for rings 1..10; entry 0 stays 0 for the fixation centre.
    for (int i = 1; i <= MaxRings; ++i)
        RingRadius[i] = 10.0f * i;
    for (int i = 0; i < NumGrayLevels; ++i) {
        // Steps of 17 run from black at level 0 to 255, white, at level 15.
        const int v = 17 * i;
        GrayColors[i] = qRgb(v, v, v);
        // -1 is the same placeholder ParseSessionIni gives to luminance lines the file lacks.
        GrayLuminance[i] = -1.0f;
    }
    GridTable = {QString::fromLatin1(DefaultGridTable[0]), QString::fromLatin1(DefaultGridTable[1])};
    // A fixed seed gives a repeatable sequence until LoadSession reseeds from the clocks.
    rng.seed(1);
}

QString Session::filePath(const QString& name) const {
    // Absolute names and an unset working folder pass through unchanged.
    if (WorkDir.isEmpty() || QDir::isAbsolutePath(name))
        return name;
    return QDir(WorkDir).filePath(name);
}

int Session::random(int n) {
    if (n <= 0)
        return 0;
    return std::uniform_int_distribution<int>(0, n - 1)(rng);
}

double Session::random01() { return std::uniform_real_distribution<double>(0.0, 1.0)(rng); }

} // namespace zeltran
