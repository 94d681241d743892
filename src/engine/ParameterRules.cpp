/*
 * Fills the value cells of the parameter grid from the session and turns typed texts into bounded
 * values. It also applies the changes that touch several session fields at once: the test field
 * with its wheel angle and viewing distance, the switch between the two grid table entries, and
 * the letter range of a stimulus type. The Parse functions only return a value, or nullopt for a
 * refused text, and leave the session untouched. The Apply functions and SwitchGrid write to it.
 */
#include "ParameterRules.h"

#include "CalibrationRules.h"
#include "GridFile.h"
#include "MessageBox.h"
#include "SessionFile.h"
#include "SharedRoutines.h"
#include "TextFile.h"
#include "TypedNumber.h"

#include <QTime>

#include <algorithm>
#include <cmath>

namespace zeltran {

const std::array<const char*, NumParamRows> RowLabels = {
    "Size adjustment",  "Stimulus duration (sec)",     "Polarity ",
    "Contrast ",        "Delay after key click (sec)", "Test field radius (deg)",
    "Parafoveal ring?", "Constant Letter Size?",
};

int PolarityIndex(const Session& s) {
    // Equal levels count as 0, like a dark foreground.
    return s.myForegrInd > s.myBackgrInd ? 1 : 0;
}

QString ParamRowText(const Session& s, int row, bool manualChosen) {
    switch (row) {
    case RowSizeAdjust:
        return FormatFixed2(s.SizeAdjust);
    case RowDuration:
        return QString::asprintf("%6.4f", double(s.StimDuration));
    case RowPolarity:
        return PolarityText(s.myForegrInd, s.myBackgrInd);
    case RowContrast:
        // A contrast of exactly 0, which stands for an undefined contrast, leaves the cell empty
        // instead of showing 0.00.
        return s.Contrast == 0 ? QString() : FormatFixed2(s.Contrast);
    case RowDelay:
        return FormatFixed2(s.DelayScale);
    case RowTestField:
        return FormatFixed2(s.MaxEccent);
    case RowParafoveal:
        return manualChosen ? QStringLiteral("N/A")
                            : QString::fromLatin1(NoYes[s.GridIndex ? 1 : 0]);
    case RowConstSize:
        return QString::fromLatin1(NoYes[s.ConstLetSize ? 1 : 0]);
    default:
        return {};
    }
}

QString PolarityText(int foregr, int backgr) {
    // Foreground 0 on background 15 picks name index 0 and ends in "(G0/G15)".
    return QString::asprintf("%s (G%d/G%d)", PolarityNames[foregr > backgr ? 1 : 0], foregr,
                             backgr);
}

std::optional<float> ParseSeconds(const QString& text) {
    const auto v = ParseTypedReal(text);
    if (!v || *v < 0)
        return std::nullopt;
    // Values above the limit are lowered rather than refused, so 7.5 becomes 5.
    return float(std::min(*v, double(MaxStimSeconds)));
}

bool DurationBelowOneFrame(float seconds, double refreshHz) {
    // The negated test also catches a NaN rate. Without a rate, only a duration that is not above
    // 0 is refused.
    if (!(refreshHz > 0))
        return !(seconds > 0);
    // At 60 Hz one frame is about 0.016667 s, so 0.0160 is refused and 0.0170 is accepted.
    return seconds < 1.0 / refreshHz;
}

QString ShortDurationMessage(double refreshHz) {
    if (!(refreshHz > 0))
        return QStringLiteral("A stimulus must stay on the screen for at least one display frame");
    // The shortest duration shown with the cell's four decimals that is not
    // refused itself.
    const double frame = std::ceil(1e4 / refreshHz) / 1e4;
    return QString::asprintf("A stimulus must stay on the screen for at least one display "
                             "frame: %.4f sec or more at %.0f Hz",
                             frame, refreshHz);
}

std::optional<float> ParseTestField(const QString& text) {
    const auto v = ParseTypedReal(text);
    if (!v)
        return std::nullopt;
    const float field =
        AsSessionIniKeepsIt(float(std::min(*v, double(MaxTestField))), SessionIniGeometryDecimals);
    if (!(field > 0))
        return std::nullopt;
    return field;
}

void ApplyTestField(Session& s, float maxEccent) {
    const auto kept = [](double v) {
        return AsSessionIniKeepsIt(float(v), SessionIniGeometryDecimals);
    };
    s.MaxEccent = kept(maxEccent);
    // With no rings the divisor is kept at 1. Example: field 10 and 4 rings give an angle of 5 ×
    // 10 / 4 = 12.5 and a margin of 2.5.
    const int rings = std::max<int>(s.NumRings, 1);
    s.WheelAngl = kept((rings + 1) * double(s.MaxEccent) / rings);
    // Taken from the two rounded values, so that angle minus field gives the margin exactly.
    s.WheelMargin = s.WheelAngl - s.MaxEccent;
    s.ViewerDist = kept(ViewingDistance(s.WheelDiam, s.WheelAngl));
}

Status SwitchGrid(Session& s) {
    const uint8_t oldIndex = s.GridIndex;
    // Saved before the toggle, so that a failed read can put all four back.
    const QString oldName = s.GridFileName, oldName0 = s.GridFileName0, oldComment = s.GridComment;
    s.GridIndex = s.GridIndex ? 0 : 1;
    SplitGridLine(s.GridTable[s.GridIndex], s.GridFileName, s.GridComment);
    s.GridFileName0 = s.GridFileName;
    Status st = ReadGridFile(s);
    if (!st) {
        // The test must go on with a grid it can use: keep the one in force.
        s.GridIndex = oldIndex;
        s.GridFileName = oldName;
        s.GridFileName0 = oldName0;
        s.GridComment = oldComment;
        MessageBox::error(st.message());
        return st;
    }
    // Marked as changed only after the new grid was read.
    s.SessionChanged = true;
    return {};
}

void ApplyStimType(Session& s, int type) {
    // Types outside 0..2 become 0 or 2. Type 0 takes the Sloan range; 1 and 2 both take the
    // direction range.
    s.StimType = std::clamp(type, 0, 2);
    if (s.StimType == StimSloan) {
        s.LetterFirst = s.SloanFirst;
        s.LetterLast = s.SloanLast;
    } else {
        s.LetterFirst = s.DirFirst;
        s.LetterLast = s.DirLast;
    }
}

std::optional<uint8_t> ParseLetterSpacing(const QString& text) {
    const auto v = ParseInteger(text.trimmed());
    if (!v || *v < 0 || *v > 255)
        return std::nullopt;
    return uint8_t(*v);
}

double TimeOfDayNow() {
    // Milliseconds since midnight over the 86,400,000 in a day, so noon gives 0.5.
    return QTime::currentTime().msecsSinceStartOfDay() / 86400000.0;
}

} // namespace zeltran
