#include "SessionFile.h"

#include "GridFile.h"
#include "MessageBox.h"
#include "SharedRoutines.h"
#include "TextFile.h"

#include <chrono>
#include <cmath>

namespace zeltran {

namespace {
const char* const SessionIni = "Session.ini";
const char* const StimuliIni = "Stimuli.ini";

Status unreadableSession() {
    return Status::failure(QStringLiteral("Can not read Session.ini file"));
}
} // namespace

Status ParseSessionIni(Session& s, const QByteArray& bytes) {
    const QStringList lines = SplitLines(bytes);
    if (lines.size() < 6)
        return unreadableSession();

    // The session keeps these as 32-bit floats: a value beyond their range
    // would be written back as "inf" and never read again.
    const auto fitsFloat = [](const QList<double>& values) {
        for (double v : values)
            if (!std::isfinite(float(v)))
                return false;
        return true;
    };
    const auto line1 = LeadingReals(lines[0], 4);
    const QStringList toks1 = Tokens(lines[0]);
    if (!line1 || !fitsFloat(*line1) || toks1.size() < 6)
        return unreadableSession();
    const auto peID = ParseInteger(toks1[4]);
    const auto test = ParseInteger(toks1[5]);
    if (!peID || !test || *peID < INT32_MIN || *peID > INT32_MAX || *test < INT32_MIN ||
        *test > INT32_MAX)
        return unreadableSession();

    const auto line3 = LeadingIntegers(lines[2], 2);
    if (!line3 || (*line3)[0] < 0 || (*line3)[0] > 255 || (*line3)[1] < 0 || (*line3)[1] > 255)
        return unreadableSession();

    std::array<float, NumGrayLevels> luminance;
    luminance.fill(-1.0f);
    for (int i = 0; i < NumGrayLevels && 6 + i < lines.size(); ++i) {
        if (lines[6 + i].trimmed().isEmpty())
            break; // a blank line ends the luminances like the end of the file
        const auto v = LeadingReals(lines[6 + i], 1);
        if (!v || !fitsFloat(*v))
            return unreadableSession();
        luminance[i] = float((*v)[0]);
    }

    // Everything read: put it in force.
    s.ViewerDist = float((*line1)[0]);
    s.WheelDiam = float((*line1)[1]);
    s.MaxEccent = float((*line1)[2]);
    s.WheelAngl = float((*line1)[3]);
    s.newPeID = int32_t(*peID);
    s.newTest = int32_t(*test);
    s.WheelMargin = s.WheelAngl - s.MaxEccent;
    s.myForegrInd = uint8_t((*line3)[0]);
    s.myBackgrInd = uint8_t((*line3)[1]);
    s.OptionFlags = lines[3].left(5);
    s.FontName = lines[4].left(25);
    s.DBAlias = lines[5];
    s.DBAliasKept = s.DBAlias;
    s.GrayLuminance = luminance;
    return {};
}

QByteArray FormatSessionIni(const Session& s) {
    QString out;
    const QString eol = QStringLiteral("\r\n");
    // Fixed widths, but never two numbers glued together when one outgrows
    // its field: the file must always read back.
    const auto field = [](const QString& text) {
        return text.startsWith(QLatin1Char(' ')) ? text : QLatin1Char(' ') + text;
    };
    const auto geometry = [](float v) {
        return QString::asprintf("%6.*f", SessionIniGeometryDecimals, double(v));
    };
    out += field(geometry(s.ViewerDist));
    out += field(geometry(s.WheelDiam));
    out += field(geometry(s.MaxEccent));
    out += field(geometry(s.WheelAngl));
    out += field(QString::asprintf("%8d", s.newPeID));
    out += field(QString::asprintf("%8d", s.newTest));
    out += QStringLiteral(
               " 0 // ViewerDist WheelDiam MaxEccent WheelAngl newPeID newTest, (Reserved)") +
           eol;
    out += s.GridFileName + QLatin1Char(' ') + s.GridComment + eol;
    out += QString::asprintf("%6d%6d", s.myForegrInd, s.myBackgrInd) +
           QStringLiteral(" //  myForegrInd myBackgrInd") + eol;
    out += QString::fromLatin1(s.WarnNewName ? "1" : "0") +
           QString::fromLatin1(s.FullWords ? "1" : "0") +
           QString::fromLatin1(s.RandomFovealTrials ? "1" : "0") +
           QStringLiteral(" // WarnNewNam FullWords RandomFovealTrial ") + eol;
    out += s.FontName + eol;
    out += (s.DBAlias.isEmpty() ? s.DBAliasKept : s.DBAlias) + eol;
    for (int i = 0; i < NumGrayLevels; ++i)
        out +=
            QString::asprintf("%10.*f", SessionIniLuminanceDecimals, double(s.GrayLuminance[i])) +
            eol;
    return out.toLatin1();
}

float AsSessionIniKeepsIt(float value, int decimals) {
    if (!std::isfinite(value))
        return value;
    // Through the very text the file gets, so that rounding agrees with it
    // to the last bit.
    return float(QString::asprintf("%.*f", decimals, double(value)).toDouble());
}

void InitStimulusLetters(Session& s) {
    const char* letters = "CDHKNORSVZULDR";
    for (int i = 1; i <= 14; ++i)
        s.Stimuli[i] = QString(QLatin1Char(letters[i - 1]));
    s.SloanFirst = 1;
    s.SloanLast = 10;
    s.LetterFirst = 1;
    s.LetterLast = 10;
    s.DirFirst = 11;
    s.DirLast = 14;
    s.WordFirst = 15;
}

Status ParseStimuliIni(Session& s, const QByteArray& bytes) {
    const QStringList lines = SplitLines(bytes);
    if (lines.isEmpty())
        return Status::failure(QStringLiteral("Bad file with stimuli"));
    int last = s.WordFirst - 1;
    for (const QString& line : lines) {
        if (last >= MaxStimuli)
            break; // the table is full: further lines are ignored
        // Answers are typed in capitals: a word is shown and kept the same
        // way, so that the subject sees what is scored and stored.
        // Blanks around a word are no part of it (its first letter scores).
        s.Stimuli[++last] = line.trimmed().toUpper().left(MaxTextLen);
    }
    s.WordLast = uint8_t(last);
    return {};
}

void ApplyOptionFlags(Session& s) {
    const auto flag = [&](int i) {
        return s.OptionFlags.size() > i && s.OptionFlags[i] == QLatin1Char('1');
    };
    s.WarnNewName = flag(0);
    s.FullWords = flag(1);
    s.RandomFovealTrials = flag(2);
}

Status LoadSession(Session& s) {
    s.NumGridPoints = 0;
    const auto ini = ReadWholeFile(s.filePath(QString::fromLatin1(SessionIni)));
    if (!ini)
        return unreadableSession();
    Status st = ParseSessionIni(s, *ini);
    if (!st)
        return st;
    ApplyOptionFlags(s);

    // A session always starts on the first grid of the table.
    s.GridIndex = 0;
    SplitGridLine(s.GridTable[s.GridIndex], s.GridFileName, s.GridComment);
    s.GridFileName0 = s.GridFileName;
    s.FieldSize = s.MaxEccent;
    s.WheelSize = s.WheelAngl;

    st = ReadGridFile(s);
    if (!st)
        return st;

    InitStimulusLetters(s);
    const auto stim = ReadWholeFile(s.filePath(QString::fromLatin1(StimuliIni)));
    if (!stim)
        return Status::failure(QStringLiteral("Can not read Stimuli.ini"));
    st = ParseStimuliIni(s, *stim);
    if (!st)
        return st;

    s.rng.seed(static_cast<std::mt19937::result_type>(
        std::chrono::steady_clock::now().time_since_epoch().count() ^
        std::chrono::system_clock::now().time_since_epoch().count()));
    ResetTestRecord(s);
    return {};
}

bool SaveSession(Session& s) {
    if (!s.SessionChanged)
        return true;
    // Only a real change is written.
    const QString path = s.filePath(QString::fromLatin1(SessionIni));
    const QByteArray text = FormatSessionIni(s);
    if (ReadWholeFile(path) == std::optional<QByteArray>(text))
        return true;
    if (!WriteFileAtomically(path, text)) {
        MessageBox::error(QStringLiteral("Cannot write to disk"));
        return false;
    }
    return true;
}

} // namespace zeltran
