/*
 * Reads stored tests and their trials out of the data base and into plain structs or the session.
 * QueryStoredTests joins NAMES and TESTS under optional filters and finds each result column by
 * its name in TestColumnNames, which must follow the Col constants. TestCellText and TestFieldText
 * turn a StoredTest into display or field text, and StoredTestOfHeader builds one from an import
 * header. LoadStoredTest copies a chosen test's settings into the session, and LoadTrials then
 * fills s.rec with that test's trials in the order they were stored.
 */
#include "StoredTests.h"

#include "DataBase.h"
#include "DateTimeValue.h"
#include "ImportHeader.h"
#include "MessageBox.h"
#include "NumberText.h"
#include "Schema.h"
#include "Session.h"
#include "SharedRoutines.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <algorithm>
#include <cmath>

namespace zeltran {

// QueryStoredTests looks up the name at position c and reads it back as column c through the Col
// constants, so each name must sit at its constant's position; FIRST_NAME and LAST_NAME come from
// NAMES, the rest from T.*.
const std::array<const char*, NumTestColumns> TestColumnNames = {
    "TEST_NUM", "FIRST_NAME", "LAST_NAME",  "PERS_INDEX", "DATE",     "TIME",       "GTESTDURAT",
    "EYE",      "DILATED",    "SIZE_ADJUS", "OPT_CORREC", "DISTANCE", "FIELD_SIZE", "WHEEL_SIZE",
    "CONTRAST", "DURATION",   "STIMULTYPE", "BACKGR",     "FOREGR",   "CONST_SIZE", "PARAFOVEAL"};

// One label per column, in the same positions as TestColumnNames.
const std::array<const char*, NumTestColumns> TestColumnLabels = {
    "Test#",         "First Name",    "Last Name",  "Patient ID",       "Date",
    "Time",          "Test duration", "Eye",        "Dilated",          "Size adjustm",
    "Opt. correct.", "Viewing Dist",  "Field Size", "Wag. Wheel Diam.", "Contrast",
    "Target durat.", "Sloan, E or C", "Background", "Foreground",       "Const letter size",
    "Parafoveal"};

// A column outside the known constants gives empty text, and an invalid date gives empty text
// rather than a formatted one.
QString TestCellText(const StoredTest& t, int column) {
    switch (column) {
    case ColTestNum:
        return QString::number(t.TestNum);
    case ColFirstName:
        return t.FirstName;
    case ColLastName:
        return t.LastName;
    case ColPersIndex:
        return QString::number(t.PersIndex);
    case ColDate:
        return t.Date.isValid() ? t.Date.toString(QStringLiteral("dd/MM/yyyy")) : QString();
    case ColTime:
        return t.Time;
    case ColDuration:
        return t.Duration;
    case ColEye:
        return t.Eye;
    case ColDilated:
        return t.Dilated;
    case ColSizeAdjus:
        return GeneralText(t.SizeAdjus);
    case ColOptCorrec:
        return GeneralText(t.OptCorrec);
    case ColDistance:
        return GeneralText(t.Distance);
    case ColFieldSize:
        return GeneralText(t.FieldSize);
    case ColWheelSize:
        return GeneralText(t.WheelSize);
    case ColContrast:
        return GeneralText(t.Contrast);
    case ColStimDuration:
        return GeneralText(t.StimDuration);
    case ColStimulType:
        return t.StimulType;
    case ColBackgr:
        return QString::number(t.Backgr);
    case ColForegr:
        return QString::number(t.Foregr);
    case ColConstSize:
        return t.ConstSize;
    case ColParafoveal:
        return t.Parafoveal;
    default:
        return {};
    }
}

// Blank cells read as "0", for example a test with no eye letter or with an invalid date.
QString TestFieldText(const StoredTest& t, int column) {
    const QString text = TestCellText(t, column).trimmed();
    return text.isEmpty() ? QStringLiteral("0") : text;
}

TestFilter TestFilter::fromSession(const Session& s) {
    return TestFilter{s.LastName, s.PersIndex, s.TestNum};
}

// NaN or infinity gives 0. Other values are rounded with nearbyint and clamped to the int32 range
// before the cast, so 3e9 becomes 2147483647. A null value converts to 0.
int32_t WholeValue(const QVariant& v) {
    const double d = v.toDouble();
    if (!std::isfinite(d))
        return 0;
    return int32_t(std::clamp(std::nearbyint(d), -2147483648.0, 2147483647.0));
}

QString TextValue(const QVariant& v) {
    return v.isNull() ? QString() : v.toString();
}

// Fails with std::nullopt, setting *error when error is given, on a closed data base or a failed
// prepare or exec. A query that matches nothing returns an empty list.
std::optional<QList<StoredTest>> QueryStoredTests(DataBase& db, const TestFilter& filter,
                                                  QString* error) {
    if (!db.isOpen()) {
        if (error)
            *error = QStringLiteral("no data base");
        return std::nullopt;
    }
    // Each filter adds a condition only when it is set. An empty last name, or a PersIndex or
    // TestNum of 0, means no condition on that field.
    QStringList lines{QStringLiteral("Select N.FIRST_NAME, N.LAST_NAME , T.* From \"NAMES\" N , "
                                     "\"TESTS\" T Where T.PERS_INDEX = N.PERS_INDEX")};
    if (!filter.LastName.isEmpty())
        lines << QStringLiteral("and (N.LAST_NAME = :LastName)");
    if (filter.PersIndex != 0)
        lines << QStringLiteral("and (T.PERS_INDEX = :PersIndex)");
    if (filter.TestNum != 0)
        lines << QStringLiteral("and (T.TEST_NUM = :TestNum)");
    lines << QStringLiteral("ORDER BY T.TEST_NUM");

    QSqlQuery q(db.connection());
    q.setForwardOnly(true);
    bool ok = q.prepare(lines.join(QLatin1Char('\n')));
    if (ok) {
        // Names are compared as they are stored.
        if (!filter.LastName.isEmpty())
            q.bindValue(QStringLiteral(":LastName"),
                        FitName(filter.LastName, schema::LastNameWidth));
        if (filter.PersIndex != 0)
            q.bindValue(QStringLiteral(":PersIndex"), filter.PersIndex);
        if (filter.TestNum != 0)
            q.bindValue(QStringLiteral(":TestNum"), filter.TestNum);
        ok = q.exec();
    }
    if (!ok) {
        if (error)
            *error = q.lastError().text();
        return std::nullopt;
    }
    // Each index is looked up once. A name missing from the result gives -1, and value() then
    // returns a null QVariant, so that field ends up 0 or empty.
    const QSqlRecord r = q.record();
    std::array<int, NumTestColumns> at{};
    for (int c = 0; c < NumTestColumns; ++c)
        at[c] = r.indexOf(QString::fromLatin1(TestColumnNames[c]));
    const auto value = [&](int column) {
        return at[column] >= 0 ? q.value(at[column]) : QVariant();
    };
    QList<StoredTest> out;
    while (q.next()) {
        StoredTest t;
        t.TestNum = WholeValue(value(ColTestNum));
        t.FirstName = TextValue(value(ColFirstName));
        t.LastName = TextValue(value(ColLastName));
        t.PersIndex = WholeValue(value(ColPersIndex));
        t.Date = value(ColDate).toDate();
        t.Time = TextValue(value(ColTime));
        t.Duration = TextValue(value(ColDuration));
        t.Eye = TextValue(value(ColEye));
        t.Dilated = TextValue(value(ColDilated));
        t.SizeAdjus = value(ColSizeAdjus).toDouble();
        t.OptCorrec = value(ColOptCorrec).toDouble();
        t.Distance = value(ColDistance).toDouble();
        t.FieldSize = value(ColFieldSize).toDouble();
        t.WheelSize = value(ColWheelSize).toDouble();
        t.Contrast = value(ColContrast).toDouble();
        t.StimDuration = value(ColStimDuration).toDouble();
        t.StimulType = TextValue(value(ColStimulType));
        t.Backgr = WholeValue(value(ColBackgr));
        t.Foregr = WholeValue(value(ColForegr));
        t.ConstSize = TextValue(value(ColConstSize));
        t.Parafoveal = TextValue(value(ColParafoveal));
        out << t;
    }
    return out;
}

// Only the first character counts: 'L', 'R' and 'B' pick EyeNames[0..2], so "Rx" reads as R. Empty
// text or any other letter gives an empty name.
QString EyeNameOf(const QString& eyeLetter) {
    const int i = eyeLetter.isEmpty() ? -1 : QStringLiteral("LRB").indexOf(eyeLetter[0]);
    return i >= 0 ? QString::fromLatin1(EyeNames[i]) : QString();
}

// Returns the letter's position in "SEC" (S 0, E 1, C 2), and StimSloan for empty text or an
// unknown letter.
int StimTypeOf(const QString& letter) {
    const int i = letter.isEmpty() ? -1 : QStringLiteral("SEC").indexOf(letter[0]);
    return i >= 0 ? i : StimSloan;
}

// Only the exact text "N" gives NoYes[0]. Anything else, including empty text or "n", gives
// NoYes[1].
QString NoYesOf(const QString& letter) {
    return QString::fromLatin1(NoYes[letter == QLatin1String("N") ? 0 : 1]);
}

// Names and PersIndex are not in the header and stay at their defaults, and NoDateValue becomes an
// invalid QDate.
StoredTest StoredTestOfHeader(const ImportHeader& h, int32_t testNum) {
    StoredTest t;
    t.TestNum = testNum;
    t.Date = h.Date == NoDateValue ? QDate() : DateFromDays(h.Date);
    t.Time = h.Time;
    t.Duration = h.Duration;
    t.Eye = h.Eye;
    t.Dilated = h.Dilated;
    t.SizeAdjus = h.SizeAdjust;
    t.OptCorrec = h.OptCorrection;
    t.Distance = h.Distance;
    t.FieldSize = h.FieldSize;
    t.WheelSize = h.WheelSize;
    t.Contrast = h.Contrast;
    t.StimDuration = h.StimDuration;
    t.StimulType = h.StimulType;
    t.Backgr = h.Backgr;
    t.Foregr = h.Foregr;
    t.ConstSize = h.ConstSize;
    t.Parafoveal = h.Parafoveal;
    return t;
}

// Copies only the settings the session uses. Texts are cut to their column widths (time 8,
// duration 5), and reals are narrowed to float.
void LoadStoredTest(Session& s, const StoredTest& t) {
    s.StimType = StimTypeOf(t.StimulType);
    s.ImportHeader.Date = DaysFromDate(t.Date);
    s.ImportHeader.Time = t.Time.left(schema::TimeWidth);
    s.ImportHeader.Duration = t.Duration.left(schema::DurationTextWidth);
    s.SizeAdjust = float(t.SizeAdjus);
    s.FieldSize = float(t.FieldSize);
    s.WheelSize = float(t.WheelSize);
    s.Distance = float(t.Distance);
    s.TestNum = t.TestNum;
}

TrialColumns TrialColumns::of(const QSqlRecord& r) {
    TrialColumns c;
    c.Test = r.indexOf(QStringLiteral("TEST_NUM"));
    c.Phase = r.indexOf(QStringLiteral("PHASE"));
    c.Ecc = r.indexOf(QStringLiteral("ECCENTRIC"));
    c.Dir = r.indexOf(QStringLiteral("DIRECTION"));
    c.Size = r.indexOf(QStringLiteral("LET_SIZE"));
    c.Score = r.indexOf(QStringLiteral("SCORE"));
    c.Shown = r.indexOf(QStringLiteral("SHOWNIMAGE"));
    c.Answer = r.indexOf(QStringLiteral("ANSWER"));
    return c;
}

// The phase must be a whole number in [0, NumPhases); the negated test also rejects NaN. So 1.5 or
// -1 returns nullopt, and LoadTrials skips that row. A score of exactly 0 or 1 is kept, and any
// other value becomes code 2, for example 3 or 0.5. A blank answer is stored as "/".
std::optional<StoredTrial> TrialColumns::read(const QSqlQuery& q) const {
    const double phase = q.value(Phase).toDouble();
    if (!(phase >= 0 && phase < NumPhases) || phase != std::trunc(phase))
        return std::nullopt;
    StoredTrial t;
    t.Phase = int(phase);
    t.Eccentric = float(q.value(Ecc).toDouble());
    t.Direction = float(q.value(Dir).toDouble());
    t.LetSize = q.value(Size).toDouble();
    const double score = q.value(Score).toDouble();
    t.Score = ScoreCode(score == 0 ? 0 : score == 1 ? 1 : 2);
    t.Shown = FitText(TextValue(q.value(Shown)));
    t.Answer = FitText(TextValue(q.value(Answer)));
    if (t.Answer.trimmed().isEmpty())
        t.Answer = QStringLiteral("/");
    return t;
}

Status LoadTrials(DataBase& db, Session& s, int32_t testNum) {
    // Emptied first, so that a failed read never leaves another test's
    // trials standing under this test's header.
    ResetTestRecord(s);
    const auto cannotRead = [] {
        const QString text = QStringLiteral("Cannot read from TrialsTable");
        MessageBox::show(text, MessageBox::Kind::Error);
        return Status::failure(text);
    };
    if (!db.isOpen())
        return cannotRead();
    QSqlQuery q(db.connection());
    q.setForwardOnly(true);
    // The order of storing: the append-order key.
    if (!q.prepare(
            QStringLiteral("Select * From \"TRIALS\" Where \nTEST_NUM = :TestNum\nORDER BY %1")
                .arg(QString::fromLatin1(schema::TrialKey))))
        return cannotRead();
    q.bindValue(QStringLiteral(":TestNum"), testNum);
    if (!q.exec())
        return cannotRead();
    // LoadTrials refuses to read any row when ok() is false for these column indexes.
    const TrialColumns c = TrialColumns::of(q.record());
    if (!c.ok())
        return cannotRead();
    TestRecord& rec = s.rec;
    while (q.next()) {
        const std::optional<StoredTrial> trial = c.read(q);
        if (!trial)
            continue;
        // read() keeps p inside the phase range. The count is raised before it is used, so a
        // phase's first trial goes into slot 1. The check before the increment keeps k at most
        // MaxTrials. A trial past that limit ends the load with a warning and leaves the trials
        // read so far in s.rec.
        const int p = trial->Phase;
        if (rec.PhaseTrialCount[p] >= MaxTrials) {
            const QString text =
                QString::asprintf("Inconsitency: too many trials for test # %8d", testNum);
            MessageBox::show(text, MessageBox::Kind::Warning);
            return Status::failure(text);
        }
        const int k = ++rec.PhaseTrialCount[p];
        rec.TrialPos[p][k].Eccentric = trial->Eccentric;
        rec.TrialPos[p][k].Direction = trial->Direction;
        rec.TrialScore[p][k] = trial->Score;
        rec.TrialLetSize[p][k] = trial->LetSize;
        rec.TrialShown[p][k] = trial->Shown;
        rec.TrialAnswer[p][k] = trial->Answer;
    }
    // An error that cut the row loop short is reported like a failed read, while s.rec keeps the
    // rows read before it.
    if (q.lastError().isValid())
        return cannotRead();
    return {};
}

} // namespace zeltran
