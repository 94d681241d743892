#include "StoredTests.h"

#include "DataBase.h"
#include "DateTimeValue.h"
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

const std::array<const char*, NumTestColumns> TestColumnNames = {
    "TEST_NUM", "FIRST_NAME", "LAST_NAME",  "PERS_INDEX", "DATE",     "TIME",       "GTESTDURAT",
    "EYE",      "DILATED",    "SIZE_ADJUS", "OPT_CORREC", "DISTANCE", "FIELD_SIZE", "WHEEL_SIZE",
    "CONTRAST", "DURATION",   "STIMULTYPE", "BACKGR",     "FOREGR",   "CONST_SIZE", "PARAFOVEAL"};

const std::array<const char*, NumTestColumns> TestColumnLabels = {
    "Test#",         "First Name",    "Last Name",  "Patient ID",       "Date",
    "Time",          "Test duration", "Eye",        "Dilated",          "Size adjustm",
    "Opt. correct.", "Viewing Dist",  "Field Size", "Wag. Wheel Diam.", "Contrast",
    "Target durat.", "Sloan, E or C", "Background", "Foreground",       "Const letter size",
    "Parafoveal"};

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

QString TestFieldText(const StoredTest& t, int column) {
    const QString text = TestCellText(t, column).trimmed();
    return text.isEmpty() ? QStringLiteral("0") : text;
}

TestFilter TestFilter::fromSession(const Session& s) {
    return TestFilter{s.LastName, s.PersIndex, s.TestNum};
}

namespace {

// A whole number read from a number column; NULL, fractions and values
// beyond 32 bits read as the nearest 32-bit value, never undefined.
int32_t wholeValue(const QVariant& v) {
    const double d = v.toDouble();
    if (!std::isfinite(d))
        return 0;
    return int32_t(std::clamp(std::nearbyint(d), -2147483648.0, 2147483647.0));
}

QString textValue(const QVariant& v) {
    return v.isNull() ? QString() : v.toString();
}

} // namespace

std::optional<QList<StoredTest>> QueryStoredTests(DataBase& db, const TestFilter& filter,
                                                  QString* error) {
    if (!db.isOpen()) {
        if (error)
            *error = QStringLiteral("no data base");
        return std::nullopt;
    }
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
        t.TestNum = wholeValue(value(ColTestNum));
        t.FirstName = textValue(value(ColFirstName));
        t.LastName = textValue(value(ColLastName));
        t.PersIndex = wholeValue(value(ColPersIndex));
        t.Date = value(ColDate).toDate();
        t.Time = textValue(value(ColTime));
        t.Duration = textValue(value(ColDuration));
        t.Eye = textValue(value(ColEye));
        t.Dilated = textValue(value(ColDilated));
        t.SizeAdjus = value(ColSizeAdjus).toDouble();
        t.OptCorrec = value(ColOptCorrec).toDouble();
        t.Distance = value(ColDistance).toDouble();
        t.FieldSize = value(ColFieldSize).toDouble();
        t.WheelSize = value(ColWheelSize).toDouble();
        t.Contrast = value(ColContrast).toDouble();
        t.StimDuration = value(ColStimDuration).toDouble();
        t.StimulType = textValue(value(ColStimulType));
        t.Backgr = wholeValue(value(ColBackgr));
        t.Foregr = wholeValue(value(ColForegr));
        t.ConstSize = textValue(value(ColConstSize));
        t.Parafoveal = textValue(value(ColParafoveal));
        out << t;
    }
    return out;
}

QString EyeNameOf(const QString& eyeLetter) {
    const int i = eyeLetter.isEmpty() ? -1 : QStringLiteral("LRB").indexOf(eyeLetter[0]);
    return i >= 0 ? QString::fromLatin1(EyeNames[i]) : QString();
}

int StimTypeOf(const QString& letter) {
    const int i = letter.isEmpty() ? -1 : QStringLiteral("SEC").indexOf(letter[0]);
    return i >= 0 ? i : StimSloan;
}

QString NoYesOf(const QString& letter) {
    return QString::fromLatin1(NoYes[letter == QLatin1String("N") ? 0 : 1]);
}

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
    const TrialColumns c = TrialColumns::of(q.record());
    if (!c.ok())
        return cannotRead();
    TestRecord& rec = s.rec;
    while (q.next()) {
        const double phase = q.value(c.Phase).toDouble();
        // Only phases the record holds; anything else is not a trial of ours.
        if (!(phase >= 0 && phase < NumPhases) || phase != std::trunc(phase))
            continue;
        const int p = int(phase);
        if (rec.PhaseTrialCount[p] >= MaxTrials) {
            const QString text =
                QString::asprintf("Inconsitency: too many trials for test # %8d", testNum);
            MessageBox::show(text, MessageBox::Kind::Warning);
            return Status::failure(text);
        }
        const int k = ++rec.PhaseTrialCount[p];
        rec.TrialPos[p][k].Eccentric = float(q.value(c.Ecc).toDouble());
        rec.TrialPos[p][k].Direction = float(q.value(c.Dir).toDouble());
        const double score = q.value(c.Score).toDouble();
        // Any value but 0 and 1 counts as recognised.
        rec.TrialScore[p][k] = ScoreCode(score == 0 ? 0 : score == 1 ? 1 : 2);
        rec.TrialLetSize[p][k] = q.value(c.Size).toDouble();
        rec.TrialShown[p][k] = FitText(textValue(q.value(c.Shown)));
        QString answer = FitText(textValue(q.value(c.Answer)));
        if (answer.trimmed().isEmpty())
            answer = QStringLiteral("/");
        rec.TrialAnswer[p][k] = answer;
    }
    if (q.lastError().isValid())
        return cannotRead();
    return {};
}

} // namespace zeltran
