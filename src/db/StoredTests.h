#pragma once
// Stored tests read back: the query behind the retrieve window, the texts of
// its 21 columns, and loading one test (its header into the session, its
// trials into the test record).
//
// Typical use:
//   auto tests = QueryStoredTests(db, TestFilter::fromSession(s));
//   LoadStoredTest(s, tests->last());          // header values of the session
//   LoadTrials(db, s, s.TestNum);               // the test record

#include "Status.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <optional>

class QSqlQuery;
class QSqlRecord;
class QVariant;

namespace zeltran {

class DataBase;
class Session;
struct ImportHeader;

// One row of the retrieve query: a TESTS row with its subject's names.
struct StoredTest {
    int32_t TestNum = 0;
    QString FirstName;
    QString LastName;
    int32_t PersIndex = 0;
    QDate Date; // invalid when the row has none
    QString Time;
    QString Duration; // GTESTDURAT
    QString Eye;
    QString Dilated;
    double SizeAdjus = 0;
    double OptCorrec = 0;
    double Distance = 0;
    double FieldSize = 0;
    double WheelSize = 0;
    double Contrast = 0;
    double StimDuration = 0; // DURATION
    QString StimulType;
    int32_t Backgr = 0;
    int32_t Foregr = 0;
    QString ConstSize;
    QString Parafoveal;
};

// The retrieve grid's columns, in its order (also the order of lines 1 to 21
// of an ASCII test file).
enum TestColumn : int {
    ColTestNum,
    ColFirstName,
    ColLastName,
    ColPersIndex,
    ColDate,
    ColTime,
    ColDuration,
    ColEye,
    ColDilated,
    ColSizeAdjus,
    ColOptCorrec,
    ColDistance,
    ColFieldSize,
    ColWheelSize,
    ColContrast,
    ColStimDuration,
    ColStimulType,
    ColBackgr,
    ColForegr,
    ColConstSize,
    ColParafoveal,
    NumTestColumns
};
extern const std::array<const char*, NumTestColumns> TestColumnNames;  // "TEST_NUM", ...
extern const std::array<const char*, NumTestColumns> TestColumnLabels; // "Test#", ...

// A column's value as the retrieve grid shows it: numbers in the general
// format, the date as dd/mm/yyyy, texts as stored.
QString TestCellText(const StoredTest& t, int column);
// The field text of the ASCII file: the cell text without surrounding
// blanks, "0" when that is empty.
QString TestFieldText(const StoredTest& t, int column);

// What the front panel filters the query by; 0 and empty mean "any".
struct TestFilter {
    QString LastName;
    int32_t PersIndex = 0;
    int32_t TestNum = 0;
    static TestFilter fromSession(const Session& s);
};

// The stored tests whose subject exists and which match the filter, by test
// number. nullopt (with the driver's error) when the query fails or there is
// no data base. Every value is bound; nothing is pasted into the text.
std::optional<QList<StoredTest>> QueryStoredTests(DataBase& db, const TestFilter& filter,
                                                  QString* error = nullptr);

// The session part of loading a stored test: the stimulus type, the size
// adjustment, field and wheel size and viewing distance of the test, its
// number, and its date, time and duration texts (Session::ImportHeader). The
// live settings (ViewerDist, MaxEccent, WheelAngl, the eye, the contrast, the
// stimulus duration, ...) are not touched.
void LoadStoredTest(Session& s, const StoredTest& t);

// The test row that a header (an imported file's, or the test just run's)
// makes under number testNum, its subject left empty.
StoredTest StoredTestOfHeader(const ImportHeader& h, int32_t testNum);

// Empties the test record and reads the trials of a test into it in the
// order they were stored. An empty answer reads as "/"; scores other than
// 0 and 1 read as 2; a row whose phase is not 0..4 is skipped. A phase with
// more than 64 trials keeps its first 64, "Inconsitency: too many trials for
// test # %8d" is shown and the loading stops. A failing query shows "Cannot
// read from TrialsTable". Both return a failure with the message shown.
Status LoadTrials(DataBase& db, Session& s, int32_t testNum);

// A whole number read from a number column; NULL, fractions and values
// beyond 32 bits read as the nearest 32-bit value, never undefined.
int32_t WholeValue(const QVariant& v);
// The text of a text column; NULL reads as empty.
QString TextValue(const QVariant& v);

// One row of TRIALS as the program reads it back.
struct StoredTrial {
    int Phase = 0;
    float Eccentric = 0;
    float Direction = 0;
    double LetSize = 0;
    uint8_t Score = 0; // any stored value but 0 and 1 counts as recognised (2)
    QString Shown;
    QString Answer; // an empty answer reads as "/"
};

// Where the columns of TRIALS are in a query's record; ok() is false when
// one is missing.
struct TrialColumns {
    int Test = -1, Phase = -1, Ecc = -1, Dir = -1, Size = -1, Score = -1, Shown = -1, Answer = -1;
    static TrialColumns of(const QSqlRecord& record);
    bool ok() const {
        return Test >= 0 && Phase >= 0 && Ecc >= 0 && Dir >= 0 && Size >= 0 && Score >= 0 &&
               Shown >= 0 && Answer >= 0;
    }
    // The trial on the query's current row; nullopt when its phase is not
    // one of the five (no trial of ours).
    std::optional<StoredTrial> read(const QSqlQuery& q) const;
};

// The eye name of an EYE letter ("Left", "Right", "Binocular"); empty for
// any other letter.
QString EyeNameOf(const QString& eyeLetter);
// The stimulus type of a STIMULTYPE letter: 0 Sloan letters (also for an
// unknown letter), 1 tumbling Es, 2 Landolt Cs.
int StimTypeOf(const QString& letter);
// "No" for "N", otherwise "Yes".
QString NoYesOf(const QString& letter);

} // namespace zeltran
