#pragma once
// The rules behind the parameters window: what each row of its grid shows,
// how typed values are taken, the test field and the grid switch.

#include "Session.h"
#include "Status.h"

#include <QString>
#include <QStringList>

#include <array>
#include <optional>

namespace zeltran {

// Rows of the parameter grid. The results map and retrieval address the
// grid's value column by these numbers.
enum ParamRow : int {
    RowSizeAdjust = 0,
    RowDuration = 1,
    RowPolarity = 2,
    RowContrast = 3,
    RowDelay = 4,
    RowTestField = 5,
    RowParafoveal = 6,
    RowConstSize = 7,
};
inline constexpr int NumParamRows = 8;
extern const std::array<const char*, NumParamRows> RowLabels;

inline constexpr float MaxStimSeconds = 5.0f; // duration and delay
inline constexpr float MaxTestField = 20.0f;  // degrees

// 1 ("Light on Dark") when the foreground is the lighter level.
int PolarityIndex(const Session& s);

// The value column of one row. manualChosen: the Manual protocol is checked,
// so the parafoveal row does not apply.
QString ParamRowText(const Session& s, int row, bool manualChosen);

// The polarity cell: "Dark on Light (G0/G15)", the foreground's level
// first, for the live parameters and a retrieved test alike.
QString PolarityText(int foregr, int backgr);

// A typed duration or delay (a decimal comma as well as a point): the
// number, at most 5 s. nullopt for a text that is not a number and for
// negative numbers, which would leave a stimulus on the screen for good.
std::optional<float> ParseSeconds(const QString& text);

// True for a stimulus duration shorter than one frame of a display
// refreshing refreshHz times a second: such a stimulus may never reach the
// glass. Without a known rate (0), only a duration of 0 is refused.
bool DurationBelowOneFrame(float seconds, double refreshHz);
// Says why such a duration is refused.
QString ShortDurationMessage(double refreshHz);

// A typed test field radius, rounded to the tenth of a degree the settings
// file keeps: at most 20 degrees. nullopt for a text that is not a number
// and for a radius under a tenth, for which the wheel has no scale.
std::optional<float> ParseTestField(const QString& text);

// Puts a new test field radius in force: the rim lies one ring spacing
// beyond the outermost ring, and the viewing distance follows from the
// unchanged disc on the screen. Field, angle and distance are kept as the
// settings file keeps them, so that the next session starts with the very
// values in force now.
void ApplyTestField(Session& s, float maxEccent);

// Toggles between the two grid table entries and reads the new grid file.
// A grid file that cannot be read leaves the grid in force (index, names and
// points) as it was, shows the reader's message and returns it.
Status SwitchGrid(Session& s);

// Stimulus type 0 Sloan letters, 1 tumbling Es, 2 Landolt Cs: the letters
// shown and answered are the Sloan letters or the four directions.
void ApplyStimType(Session& s, int type);

// The letter spacing typed: an integer 0..255, nullopt otherwise.
std::optional<uint8_t> ParseLetterSpacing(const QString& text);

// The current time of day as a fraction of a day.
double TimeOfDayNow();

} // namespace zeltran
