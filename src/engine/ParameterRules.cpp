#include "ParameterRules.h"

#include "CalibrationRules.h"
#include "GridFile.h"
#include "MessageBox.h"
#include "SharedRoutines.h"
#include "TextFile.h"

#include <QTime>

#include <algorithm>

namespace zeltran {

const std::array<const char*, NumParamRows> RowLabels = {
    "Size adjustment",  "Stimulus duration (sec)",     "Polarity ",
    "Contrast ",        "Delay after key click (sec)", "Test field radius (deg)",
    "Parafoveal ring?", "Constant Letter Size?",
};

int PolarityIndex(const Session& s) {
    return s.myForegrInd > s.myBackgrInd ? 1 : 0;
}

QString ParamRowText(const Session& s, int row, bool manualChosen) {
    switch (row) {
    case RowSizeAdjust:
        return FormatFixed2(s.SizeAdjust);
    case RowDuration:
        return QString::asprintf("%6.4f", double(s.StimDuration));
    case RowPolarity:
        return QString::asprintf("%s (G%d/G%d)", PolarityNames[PolarityIndex(s)], s.myForegrInd,
                                 s.myBackgrInd);
    case RowContrast:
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

std::optional<float> ParseSeconds(const QString& text) {
    const auto v = ParseReal(text.trimmed());
    if (!v || *v < 0)
        return std::nullopt;
    return float(std::min(*v, double(MaxStimSeconds)));
}

std::optional<float> ParseTestField(const QString& text) {
    const auto v = ParseReal(text.trimmed());
    if (!v || *v <= 0)
        return std::nullopt;
    return float(std::min(*v, double(MaxTestField)));
}

void ApplyTestField(Session& s, float maxEccent) {
    s.MaxEccent = maxEccent;
    const int rings = std::max<int>(s.NumRings, 1);
    s.WheelAngl = float((rings + 1) * double(maxEccent) / rings);
    s.WheelMargin = s.WheelAngl - s.MaxEccent;
    s.ViewerDist = float(ViewingDistance(s.WheelDiam, s.WheelAngl));
}

Status SwitchGrid(Session& s) {
    const uint8_t oldIndex = s.GridIndex;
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
    s.SessionChanged = true;
    return {};
}

void ApplyStimType(Session& s, int type) {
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
    return QTime::currentTime().msecsSinceStartOfDay() / 86400000.0;
}

} // namespace zeltran
