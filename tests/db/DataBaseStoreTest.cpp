// Storing tests, deleting them, and the consistency check.

#include "DateTimeValue.h"
#include "DbFixture.h"

#include <QDateTime>

using namespace zeltran;
using namespace zeltran::test;

namespace {

// Helpers that count the TRIALS or TESTS rows of one test number, for checking what a store or
// deletion left.
class StoreTest : public OpenDbFixture {
protected:
    int trialsOf(int test) {
        return count(*db, QStringLiteral("SELECT COUNT(*) FROM \"TRIALS\" WHERE TEST_NUM = ?"),
                     {test});
    }
    int testsWith(int test) {
        return count(*db, QStringLiteral("SELECT COUNT(*) FROM \"TESTS\" WHERE TEST_NUM = ?"),
                     {test});
    }
};

} // namespace

// With no trials in the record, StoreTest succeeds without writing: no TESTS row, newTest stays 1
// and SessionChanged stays false.
TEST_F(StoreTest, AnEmptyRecordStoresNothingAndKeepsTheNumber) {
    s.SessionChanged = false;
    EXPECT_TRUE(db->StoreTest().ok());
    EXPECT_EQ(s.newTest, 1);
    EXPECT_FALSE(s.SessionChanged);
    EXPECT_EQ(count(*db, QStringLiteral("SELECT COUNT(*) FROM \"TESTS\"")), 0);
}

TEST_F(StoreTest, OneTestsRowWithTheSessionHeaderAndTheTimeOfStoring) {
    s.LastName = QStringLiteral("Adams");
    s.PersIndex = db->InsertSubject();
    s.newTest = 12;
    s.EyeIndex = 0;
    s.Dilated = true;
    s.OptCorrection = -1.25f;
    // The duration is a fraction of a day: 323 s / 86400. It comes back below as the text "5:23",
    // minutes and seconds.
    s.TestDuration = (5 * 60 + 23) / 86400.0;
    s.TestSizeAdjust = 1.6f;
    s.Contrast = 0.93f;
    s.StimDuration = 0.15f;
    s.StimType = StimLandoltC;
    s.myForegrInd = 15;
    s.myBackgrInd = 2;
    s.ViewerDist = 63.1f;
    s.FieldSize = 8.1f;
    s.WheelSize = 9.1125f;
    s.GridIndex = 1;
    s.ConstLetSize = true;
    addTrials(s, 1, 3);
    // The stored date and time must lie between these two readings. The date may be either day in
    // case midnight passes, and addSecs(1) allows for the stored time dropping the milliseconds.
    const QDateTime before = QDateTime::currentDateTime();
    ASSERT_TRUE(db->StoreTest().ok());
    const QDateTime after = QDateTime::currentDateTime();
    // After a store the number moves on (12 to 13), the record's trials are emptied, ConstLetSize
    // is reset, SessionChanged is set, and no message box is shown.
    EXPECT_EQ(s.newTest, 13);
    EXPECT_FALSE(s.ConstLetSize);
    EXPECT_TRUE(s.SessionChanged);
    EXPECT_FALSE(AnyTrials(s));
    EXPECT_TRUE(MessageBox::texts().isEmpty());

    const auto r = rows(*db, QStringLiteral("SELECT * FROM \"TESTS\""));
    ASSERT_EQ(r.size(), 1);
    const QVariantList& t = r[0];
    EXPECT_EQ(t[0].toInt(), 12);
    EXPECT_EQ(t[1].toInt(), s.PersIndex);
    // EyeIndex 0 is stored as "L" and Dilated as "Y"; the last two columns, both "Y", come from
    // GridIndex 1 and ConstLetSize.
    EXPECT_EQ(t[2].toString(), QStringLiteral("L"));
    EXPECT_EQ(t[3].toString(), QStringLiteral("Y"));
    EXPECT_EQ(t[4].toString(), QStringLiteral("-1.25"));
    const QDate date = t[5].toDate();
    EXPECT_TRUE(date == before.date() || date == after.date());
    const QTime time = QTime::fromString(t[6].toString(), QStringLiteral("hh:mm:ss"));
    ASSERT_TRUE(time.isValid()) << qPrintable(t[6].toString());
    EXPECT_EQ(t[6].toString().size(), 8);
    EXPECT_GE(QDateTime(date, time).addSecs(1), before);
    EXPECT_LE(QDateTime(date, time), after);
    EXPECT_EQ(t[7].toString(), QStringLiteral("5:23"));
    // 32-bit values show as typed, never as 63.0999984741211.
    const char* const reals[] = {"1.6", "0.93", "0.15"};
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(t[8 + i].toString(), QString::fromLatin1(reals[i]));
    // StimLandoltC is stored as "C"; columns 12 and 13 hold the foreground then the background
    // index.
    EXPECT_EQ(t[11].toString(), QStringLiteral("C"));
    EXPECT_EQ(t[12].toInt(), 15);
    EXPECT_EQ(t[13].toInt(), 2);
    EXPECT_EQ(t[14].toString(), QStringLiteral("63.1"));
    EXPECT_EQ(t[15].toString(), QStringLiteral("8.1"));
    EXPECT_EQ(t[16].toString(), QStringLiteral("9.1125"));
    EXPECT_EQ(t[17].toString(), QStringLiteral("Y"));
    EXPECT_EQ(t[18].toString(), QStringLiteral("Y"));
}

TEST_F(StoreTest, TrialsArePhaseByPhaseInTheOrderOfTheRecord) {
    chooseAnySubject(*db, s);
    addTrials(s, 0, 3);
    addTrials(s, 2, 2);
    // addTrials gives trial k eccentricity 0.5k, direction 10k, size 1.5 + k, score k % 3, "Sk"
    // and "Ak", as the expected table shows. Setting the position to {337.5, 2.7} turns phase 2's
    // first trial into direction 337.5 at eccentricity 2.7. Indices are 1-based.
    s.rec.TrialPos[2][1] = TrialPosition{337.5f, 2.7f};
    s.rec.TrialAnswer[2][2] = QString();               // no answer typed
    // "HOUSES" is cut to the column's five characters, "HOUSE".
    s.rec.TrialShown[0][3] = QStringLiteral("HOUSES"); // longer than the column
    ASSERT_TRUE(db->StoreTest().ok());
    const auto r =
        rows(*db, QStringLiteral("SELECT TEST_NUM, PHASE, ECCENTRIC, DIRECTION, LET_SIZE, SCORE, "
                                 "SHOWNIMAGE, ANSWER FROM \"TRIALS\" ORDER BY TRIAL_ID"));
    // Phase 0's three trials come first, then phase 2's two. Phase 1 is empty and adds no rows.
    ASSERT_EQ(r.size(), 5);
    const struct {
        int phase;
        const char* ecc;
        const char* dir;
        double size;
        int score;
        const char* shown;
        const char* answer;
    } expected[] = {
        {0, "0.5", "10", 2.5, 1, "S1", "A1"},    {0, "1", "20", 3.5, 2, "S2", "A2"},
        {0, "1.5", "30", 4.5, 0, "HOUSE", "A3"}, {2, "2.7", "337.5", 2.5, 1, "S1", "A1"},
        {2, "1", "20", 3.5, 2, "S2", ""},
    };
    for (int i = 0; i < 5; ++i) {
        const auto& e = expected[i];
        // Every row carries test 1, the session's first number.
        EXPECT_EQ(r[i][0].toInt(), 1) << i;
        EXPECT_EQ(r[i][1].toInt(), e.phase) << i;
        EXPECT_EQ(r[i][2].toString(), QString::fromLatin1(e.ecc)) << i;
        EXPECT_EQ(r[i][3].toString(), QString::fromLatin1(e.dir)) << i;
        EXPECT_EQ(r[i][4].toDouble(), e.size) << i;
        EXPECT_EQ(r[i][5].toInt(), e.score) << i;
        EXPECT_EQ(r[i][6].toString(), QString::fromLatin1(e.shown)) << i;
        EXPECT_EQ(r[i][7].toString(), QString::fromLatin1(e.answer)) << i;
    }
    // The empty answer is an empty text, not a missing value.
    EXPECT_FALSE(r[4][7].isNull());
    EXPECT_EQ(count(*db, QStringLiteral("SELECT COUNT(*) FROM \"TRIALS\" WHERE ANSWER = ''")), 1);
}

// A trigger makes one insert fail: a phase-2 trial after phase 1's five were written, or the TESTS
// row. All of test 2 must be rolled back while test 1 stays, and the record must be kept for a
// second save.
TEST_F(StoreTest, AFailedWriteKeepsNothingOfTheTestAndLetsTheExaminerSaveAgain) {
    chooseAnySubject(*db, s);
    addTrials(s, 1, 2);
    ASSERT_TRUE(db->StoreTest().ok()); // test 1 stays as it is
    const struct {
        const char* table;
        const char* when;
        const char* message;
    } cases[] = {
        {"TRIALS", "NEW.PHASE = 2", "Cannot write to TrialsTable"},
        {"TESTS", nullptr, "Cannot write to TestsTable"},
    };
    for (const auto& c : cases) {
        // The cases run in turn on one data base, so the trigger is added and dropped in each
        // pass.
        addFailingTrigger(*db, "fail", "INSERT", c.table, c.when);
        MessageBox::clearHistory();
        addTrials(s, 1, 5);
        addTrials(s, 2, 4); // the failure comes in the middle of the trials
        s.SessionChanged = false;
        const Status st = db->StoreTest();
        EXPECT_FALSE(st.ok());
        EXPECT_EQ(firstLine(st.message()), QString::fromLatin1(c.message));
        EXPECT_EQ(shownFirstLines(), QStringList{QString::fromLatin1(c.message)});
        EXPECT_EQ(testsWith(2), 0);
        EXPECT_EQ(trialsOf(2), 0);
        EXPECT_EQ(trialsOf(1), 2);
        // Still in memory, still "not saved", same number next time.
        EXPECT_EQ(s.newTest, 2);
        EXPECT_EQ(s.rec.PhaseTrialCount[1], 5);
        EXPECT_EQ(s.rec.PhaseTrialCount[2], 4);
        dropTrigger(*db, "fail", c.table);
        ASSERT_TRUE(db->StoreTest().ok());
        EXPECT_EQ(testsWith(2), 1);
        // After the trigger is dropped the same record stores in full: 5 + 4 = 9 trials.
        EXPECT_EQ(trialsOf(2), 9);
        EXPECT_EQ(s.newTest, 3);
        EXPECT_FALSE(AnyTrials(s));
        // Test 2 is removed and newTest reset to 2, so the next case starts from the same state.
        exec(*db, QStringLiteral("DELETE FROM \"TRIALS\" WHERE TEST_NUM = 2"));
        exec(*db, QStringLiteral("DELETE FROM \"TESTS\" WHERE TEST_NUM = 2"));
        s.newTest = 2;
    }
}

// Two connections, each starting at newTest 1. The number taken comes from what the data base
// holds, not from the session's own counter: the other stores 1 and 2, so this one gets 3 and then
// counts 4.
TEST_F(StoreTest, ANumberAnotherProgramTookIsNotGivenAgain) {
    Session other;
    initSession(other);
    DataBase db2(other);
    ASSERT_TRUE(db2.OpenDataBase());
    ASSERT_EQ(s.newTest, 1);
    ASSERT_EQ(other.newTest, 1);
    other.PersIndex = chooseAnySubject(*db, s);
    addTrials(other, 1, 3);
    ASSERT_TRUE(db2.StoreTest().ok());
    addTrials(other, 1, 3);
    ASSERT_TRUE(db2.StoreTest().ok());
    addTrials(s, 1, 4);
    ASSERT_TRUE(db->StoreTest().ok());
    EXPECT_EQ(s.newTest, 4);
    EXPECT_EQ(trialsOf(1), 3);
    EXPECT_EQ(trialsOf(3), 4);
    // A number held only by trials (a test whose TESTS row was lost) is
    // taken too.
    exec(*db, QStringLiteral("INSERT INTO \"TRIALS\" (TEST_NUM, PHASE) VALUES (4, 1)"));
    addTrials(s, 1, 1);
    ASSERT_TRUE(db->StoreTest().ok());
    EXPECT_EQ(testsWith(5), 1);
    EXPECT_EQ(s.newTest, 6);

    // A number freed below a stored one is never given: the other program
    // stored 6 and 7 and deleted 6; this one still counts from 6.
    for (int t = 0; t < 2; ++t) {
        // The other program's numbers are set by hand to 6 and 7. After 6 is deleted the highest
        // stored is 7, so this session's stale 6 becomes 8 and 6 stays unused.
        other.newTest = 6 + t;
        addTrials(other, 1, 2);
        ASSERT_TRUE(db2.StoreTest().ok());
    }
    ASSERT_TRUE(db2.DeleteTest(6).ok());
    ASSERT_EQ(s.newTest, 6);
    addTrials(s, 1, 2);
    ASSERT_TRUE(db->StoreTest().ok());
    EXPECT_EQ(testsWith(6), 0);
    EXPECT_EQ(testsWith(8), 1);
    EXPECT_EQ(s.newTest, 9);
}

TEST_F(StoreTest, AnImportedTestIsStoredFromItsHeader) {
    s.LastName = QStringLiteral("Baker");
    const int32_t p = db->InsertSubject();
    ImportHeader& h = s.ImportHeader;
    h.Eye = QStringLiteral("B");
    h.Dilated = QStringLiteral("N");
    h.StimulType = QStringLiteral("E");
    h.Parafoveal = QStringLiteral("Y");
    h.ConstSize = QStringLiteral("N");
    // Date is a day count plus half a day; only the calendar date, 2003-04-05, is stored.
    h.Date = DaysFromDate(QDate(2003, 4, 5)) + 0.5;
    // The time keeps its first eight characters, "14:05:09", and the duration "12:40:00" is stored
    // as "12:40".
    h.Time = QStringLiteral("14:05:09 PM"); // cut to its column
    h.Duration = QStringLiteral("12:40:00");
    h.OptCorrection = 0.5f;
    h.SizeAdjust = 2.5f;
    h.Contrast = 0.87f;
    h.StimDuration = 0.2f;
    h.Distance = 57.3f;
    h.FieldSize = 10.0f;
    h.WheelSize = 11.25f;
    h.Backgr = 14;
    h.Foregr = 1;
    addTrials(s, 3, 2);
    // The examiner chose the name from the look-up list.
    s.PersIndex = 0;
    s.LastName = QStringLiteral("Baker");
    ASSERT_EQ(db->LookUpSubject(), LookUpResult::One);
    s.newTest = 30;
    ASSERT_TRUE(db->StoreImportedTest().ok());
    EXPECT_EQ(s.PersIndex, p);
    EXPECT_EQ(s.newTest, 31);
    EXPECT_FALSE(AnyTrials(s));
    const auto r = rows(*db, QStringLiteral("SELECT * FROM \"TESTS\""));
    ASSERT_EQ(r.size(), 1);
    const QStringList got = [&] {
        QStringList l;
        for (const QVariant& v : r[0])
            l << v.toString();
        return l;
    }();
    // The header's fields as stored: foreground 1 before background 14, Parafoveal "Y" and
    // ConstSize "N" last.
    EXPECT_EQ(got, (QStringList{"30", QString::number(p), "B", "N", "0.5", "2003-04-05", "14:05:09",
                                "12:40", "2.5", "0.87", "0.2", "E", "1", "14", "57.3", "10",
                                "11.25", "Y", "N"}));
    EXPECT_EQ(trialsOf(30), 2);
}

TEST_F(StoreTest, DeletingASubjectTakesItsTestsTrialsAndPersonalRowOnly) {
    // Adams has tests 1..2 of 4 trials (8), Baker tests 3..5 of 5 (15), Clark test 6 of 2. Only
    // Baker's rows may go, and newPeID must not move.
    const int32_t keep = addSubjectWithTests(*db, QStringLiteral("Adams"), 2, 4);
    const int32_t gone = addSubjectWithTests(*db, QStringLiteral("Baker"), 3, 5);
    const int32_t after = addSubjectWithTests(*db, QStringLiteral("Clark"), 1, 2);
    PersonalDetails d;
    d.Address = QStringLiteral("1 Main Street\r\nSpringfield");
    ASSERT_TRUE(db->SavePersonal(keep, d).ok());
    ASSERT_TRUE(db->SavePersonal(gone, d).ok());
    const int32_t peID = s.newPeID;
    ASSERT_EQ(count(*db, QStringLiteral("SELECT COUNT(*) FROM \"TRIALS\"")), 8 + 15 + 2);

    ASSERT_TRUE(db->DeleteSubject(gone).ok());
    EXPECT_EQ(
        count(*db, QStringLiteral("SELECT COUNT(*) FROM \"NAMES\" WHERE PERS_INDEX = ?"), {gone}),
        0);
    EXPECT_EQ(
        count(*db, QStringLiteral("SELECT COUNT(*) FROM \"TESTS\" WHERE PERS_INDEX = ?"), {gone}),
        0);
    EXPECT_EQ(count(*db, QStringLiteral(
                             "SELECT COUNT(*) FROM \"TRIALS\" WHERE TEST_NUM BETWEEN 3 AND 5")),
              0);
    EXPECT_EQ(count(*db, QStringLiteral("SELECT COUNT(*) FROM \"personal\" WHERE PERS_INDEX = ?"),
                    {gone}),
              0);
    // Everything else is untouched.
    EXPECT_EQ(count(*db, QStringLiteral("SELECT COUNT(*) FROM \"NAMES\"")), 2);
    EXPECT_EQ(count(*db, QStringLiteral("SELECT COUNT(*) FROM \"TESTS\"")), 3);
    EXPECT_EQ(count(*db, QStringLiteral("SELECT COUNT(*) FROM \"TRIALS\"")), 8 + 2);
    EXPECT_EQ(count(*db, QStringLiteral("SELECT COUNT(*) FROM \"TRIALS\" WHERE TEST_NUM = 6")), 2);
    EXPECT_TRUE(db->LoadPersonal(keep).has_value());
    EXPECT_EQ(s.newPeID, peID);
    EXPECT_TRUE(db->CheckConsistency().consistent());
    // Clark is subject 3, so deleting Baker leaves a gap at 2.
    EXPECT_EQ(after, 3);
}

TEST_F(StoreTest, ADeletionThatFailsHalfwayKeepsEverything) {
    const int32_t p = addSubjectWithTests(*db, QStringLiteral("Adams"), 3, 4);
    ASSERT_TRUE(db->SavePersonal(p, PersonalDetails{}).ok());
    // The last step, the NAMES row, is refused.
    addFailingTrigger(*db, "keep", "DELETE", "NAMES");
    EXPECT_FALSE(db->DeleteSubject(p).ok());
    EXPECT_EQ(shownFirstLines(), QStringList{QStringLiteral("Cannot delete from the Data Base")});
    EXPECT_EQ(count(*db, QStringLiteral("SELECT COUNT(*) FROM \"TESTS\"")), 3);
    EXPECT_EQ(count(*db, QStringLiteral("SELECT COUNT(*) FROM \"TRIALS\"")), 12);
    EXPECT_EQ(count(*db, QStringLiteral("SELECT COUNT(*) FROM \"personal\"")), 1);
    // A test's deletion likewise: its TESTS row refused, its trials stay.
    addFailingTrigger(*db, "keep2", "DELETE", "TESTS");
    // A refused TESTS delete leaves the test's four trials in place.
    EXPECT_FALSE(db->DeleteTest(2).ok());
    EXPECT_EQ(trialsOf(2), 4);
}

TEST_F(StoreTest, TextsLongerThanTheirColumnAreCut) {
    // Texts are cut to their column widths: last name 20, first name 10, phone 14, referring
    // physician 20. The 5000-character memo is kept whole.
    s.LastName = QStringLiteral("Abcdefghijklmnopqrstuvwxyz");
    const int32_t p = db->InsertSubject(QStringLiteral("Abcdefghijklmno"));
    ASSERT_GT(p, 0);
    const auto n = rows(*db, QStringLiteral("SELECT LAST_NAME, FIRST_NAME FROM \"NAMES\""));
    ASSERT_EQ(n.size(), 1);
    EXPECT_EQ(n[0][0].toString(), QStringLiteral("Abcdefghijklmnopqrst"));
    EXPECT_EQ(n[0][1].toString(), QStringLiteral("Abcdefghij"));
    PersonalDetails d;
    d.PhoneNum = QStringLiteral("+44 20 7946 0958 ext 12");
    d.RefPhysic = QStringLiteral("Dr Bartholomew Fitzgerald-Smythe");
    d.Comments = QString(5000, QLatin1Char('x'));
    d.BirthDate = QDate(1950, 2, 28);
    ASSERT_TRUE(db->SavePersonal(p, d).ok());
    const auto back = db->LoadPersonal(p);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->PhoneNum, QStringLiteral("+44 20 7946 09"));
    EXPECT_EQ(back->RefPhysic, QStringLiteral("Dr Bartholomew Fitzg"));
    EXPECT_EQ(back->Comments.size(), 5000); // memos keep everything
    EXPECT_EQ(back->BirthDate, QDate(1950, 2, 28));
}

TEST_F(StoreTest, PersonalRowsAreCreatedOnFirstSaveThenUpdated) {
    s.LastName = QStringLiteral("Adams");
    const int32_t p = db->InsertSubject();
    // There is no personal row before the first save. The second save updates that row, so the
    // count stays 1, and an invalid date is stored as NULL.
    EXPECT_FALSE(db->LoadPersonal(p).has_value());
    PersonalDetails d;
    d.Address = QStringLiteral("1 Main Street\r\nSpringfield\r\n");
    d.Diagnosis = QStringLiteral("AMD");
    ASSERT_TRUE(db->SavePersonal(p, d).ok());
    EXPECT_EQ(db->LoadPersonal(p), d);
    d.Diagnosis = QStringLiteral("AMD, both eyes");
    d.BirthDate = QDate();
    ASSERT_TRUE(db->SavePersonal(p, d).ok());
    EXPECT_EQ(db->LoadPersonal(p), d);
    EXPECT_EQ(count(*db, QStringLiteral("SELECT COUNT(*) FROM \"personal\"")), 1);
    EXPECT_TRUE(rows(*db, QStringLiteral("SELECT BIRTH_DATE FROM \"personal\""))[0][0].isNull());
    // The import appends a row for a new subject only.
    EXPECT_FALSE(db->AppendPersonal(p, d).ok());
}

TEST_F(StoreTest, NamesWithQuotesAndSqlAreStoredAndFound) {
    // Quotes, SQL text, a double quote and something that looks like a named parameter must all
    // store as plain text and be found again by look-up.
    const char* const names[] = {"O'Brien", "x'); DROP TABLE NAMES;--", "Smith\"; --", ":LastName"};
    QList<int32_t> numbers;
    for (const char* name : names) {
        s.LastName = QString::fromUtf8(name);
        numbers << db->InsertSubject(QStringLiteral("Pat'"));
        ASSERT_GT(numbers.last(), 0) << name;
    }
    EXPECT_EQ(count(*db, QStringLiteral("SELECT COUNT(*) FROM \"NAMES\"")), 4);
    for (int i = 0; i < 4; ++i) {
        s.LastName = QString::fromUtf8(names[i]);
        s.PersIndex = 0;
        EXPECT_EQ(db->LookUpSubject(), LookUpResult::One) << names[i];
        ASSERT_NE(db->Query1.current(), nullptr);
        EXPECT_EQ(db->Query1.current()->PersIndex, numbers[i]) << names[i];
        EXPECT_EQ(db->Query1.current()->FirstName, QStringLiteral("Pat'"));
    }
    // The loop ended on the last name, so Query1 is still on ":LastName".
    EXPECT_EQ(db->Query1.current()->LastName, QStringLiteral(":LastName"));
    s.LastName = QString::fromUtf8(names[1]);
    ASSERT_EQ(db->LookUpSubject(), LookUpResult::One);
    // The stored name is cut to 20 characters and its first letter made upper case: "x'); DROP
    // TABLE NAMES;--" becomes "X'); DROP TABLE NAME".
    EXPECT_EQ(db->Query1.current()->LastName, QStringLiteral("X'); DROP TABLE NAME"));
}

// Adams twice (a1, a2) and Baker once. The table goes through each way of filling in the name and
// the number, and a lower-case name matches the capitalised one. LookUpSubject must leave
// s.LastName as typed.
TEST_F(StoreTest, LookUpBuildsItsQueryFromWhatIsTyped) {
    s.LastName = QStringLiteral("Adams");
    const int32_t a1 = db->InsertSubject();
    s.LastName = QStringLiteral("Adams");
    const int32_t a2 = db->InsertSubject();
    s.LastName = QStringLiteral("Baker");
    const int32_t b = db->InsertSubject();
    const struct {
        const char* lastName;
        int32_t persIndex;
        LookUpResult result;
        int32_t found;
    } cases[] = {
        {"", 0, LookUpResult::NoKey, 0},
        {"Adams", 0, LookUpResult::Several, 0},
        {"Adams", a2, LookUpResult::One, a2},
        {"", b, LookUpResult::One, b},
        {"Baker", a1, LookUpResult::IdNotFound, 0},
        {"", 99, LookUpResult::IdNotFound, 0},
        {"Clark", 0, LookUpResult::NameNotFound, 0},
        {"adams", 0, LookUpResult::Several, 0}, // the first letter as the mask gives it
    };
    for (const auto& c : cases) {
        s.LastName = QString::fromLatin1(c.lastName);
        s.PersIndex = c.persIndex;
        EXPECT_EQ(db->LookUpSubject(), c.result) << c.lastName << " " << c.persIndex;
        if (c.found) {
            EXPECT_EQ(db->Query1.current()->PersIndex, c.found);
        }
        EXPECT_EQ(s.LastName, QString::fromLatin1(c.lastName)); // nothing changed
    }
    // With no alias, look-up reports Unavailable instead of querying.
    s.DBAlias.clear();
    EXPECT_EQ(db->LookUpSubject(), LookUpResult::Unavailable);
}

TEST_F(StoreTest, ConsistencyReportsMissingSubjectsAndOrphanTrialsByPosition) {
    const ConsistencyReport empty = db->CheckConsistency();
    EXPECT_TRUE(empty.consistent());
    // Adams has tests 1 and 2 with trials 1..6. Test 3, with PERS_INDEX 0, gets trials 7..8, and
    // Baker's test 4 gets 9..10.
    const int32_t p = addSubjectWithTests(*db, QStringLiteral("Adams"), 2, 3); // tests 1, 2
    EXPECT_TRUE(db->CheckConsistency().consistent());
    // A test without a subject, as older versions could store one.
    exec(*db, QStringLiteral("INSERT INTO \"TESTS\" (TEST_NUM, PERS_INDEX) VALUES (3, 0)"));
    for (int k = 0; k < 2; ++k) // trials 7..8
        exec(*db, QStringLiteral("INSERT INTO \"TRIALS\" (TEST_NUM, PHASE) VALUES (3, 1)"));
    addSubjectWithTests(*db, QStringLiteral("Baker"), 1, 2); // test 4, trials 9..10
    // Test 2 deleted by other means: its trials 4..6 are left.
    exec(*db, QStringLiteral("DELETE FROM \"TESTS\" WHERE TEST_NUM = 2"));
    // A subject deleted by other means: tests 1 and 4... only 1 is Adams'.
    exec(*db, QStringLiteral("DELETE FROM \"NAMES\" WHERE PERS_INDEX = ?"), {p});
    const ConsistencyReport r = db->CheckConsistency();
    EXPECT_FALSE(r.consistent());
    EXPECT_TRUE(r.Error.isEmpty());
    // Test 1 lost its subject, and test 3 never had one. Test 3's trials are not orphans, since
    // its TESTS row exists.
    EXPECT_EQ(r.TestsLines,
              (QStringList{"In test #1 nonexisting ID#1", "In test #3 nonexisting ID#0"}));
    EXPECT_EQ(r.TrialsLines,
              (QStringList{"In trial #4 nonexisting test#2", "In trial #5 nonexisting test#2",
                           "In trial #6 nonexisting test#2"}));
    // Positions count rows, not keys: after earlier rows are gone the same
    // orphans move up.
    exec(*db, QStringLiteral("DELETE FROM \"TRIALS\" WHERE TEST_NUM = 1"));
    // Once trials 1..3 are deleted, the orphans of test 2 are counted from row 1.
    EXPECT_EQ(db->CheckConsistency().TrialsLines,
              (QStringList{"In trial #1 nonexisting test#2", "In trial #2 nonexisting test#2",
                           "In trial #3 nonexisting test#2"}));
    // Orphans scattered among good rows, and a trial without a number.
    exec(*db,
         QStringLiteral(
             "DELETE FROM \"TRIALS\" WHERE TEST_NUM = 2 AND TRIAL_ID = (SELECT MIN(TRIAL_ID) FROM "
             "\"TRIALS\" WHERE TEST_NUM = 2)"));
    // Rows left: test 2 twice (#1, #2), test 3 (#3, #4), test 4 (#5, #6), then the appended
    // #7..#11. Of those, test 9, test 2 and the trial with no number (shown as test#0) are
    // orphans.
    exec(*db, QStringLiteral("INSERT INTO \"TRIALS\" (TEST_NUM, PHASE) VALUES (4, 1)")); // #7
    exec(*db, QStringLiteral("INSERT INTO \"TRIALS\" (TEST_NUM, PHASE) VALUES (9, 1)")); // #8
    exec(*db, QStringLiteral("INSERT INTO \"TRIALS\" (TEST_NUM, PHASE) VALUES (4, 1)")); // #9
    exec(*db, QStringLiteral("INSERT INTO \"TRIALS\" (TEST_NUM, PHASE) VALUES (2, 1)")); // #10
    exec(*db, QStringLiteral("INSERT INTO \"TRIALS\" (PHASE) VALUES (1)"));              // #11
    EXPECT_EQ(db->CheckConsistency().TrialsLines,
              (QStringList{"In trial #1 nonexisting test#2", "In trial #2 nonexisting test#2",
                           "In trial #8 nonexisting test#9", "In trial #10 nonexisting test#2",
                           "In trial #11 nonexisting test#0"}));
}

// Whoever stores (the windows, zeltran-cli, an import), a test never goes
// under nobody: a subject number that NAMES does not hold is refused, and the
// record and the number stay for the examiner to choose a subject and save.
TEST_F(StoreTest, ATestIsNeverStoredUnderASubjectThatIsNotInTheDataBase) {
    // Subject 0 and subject 999 are both missing from NAMES. Each store is refused with the
    // message, writes no rows, and keeps the two trials and the number for the next try.
    for (const int32_t persIndex : {0, 999}) {
        SCOPED_TRACE(persIndex);
        MessageBox::clearHistory();
        s.PersIndex = persIndex;
        addTrials(s, 1, 2);
        const int32_t number = s.newTest;
        EXPECT_FALSE(db->StoreTest().ok());
        EXPECT_EQ(shownFirstLines().value(0),
                  QStringLiteral("The test is not stored: patient ID %1 is not in the Data Base")
                      .arg(persIndex));
        EXPECT_EQ(count(*db, QStringLiteral("SELECT COUNT(*) FROM \"TESTS\"")), 0);
        EXPECT_EQ(count(*db, QStringLiteral("SELECT COUNT(*) FROM \"TRIALS\"")), 0);
        EXPECT_EQ(s.rec.PhaseTrialCount[1], 2);
        EXPECT_EQ(s.newTest, number);
    }
    // With a real subject chosen, the same kept record stores its two trials.
    chooseAnySubject(*db, s);
    EXPECT_TRUE(db->StoreTest().ok());
    EXPECT_EQ(count(*db, QStringLiteral("SELECT COUNT(*) FROM \"TRIALS\"")), 2);
}
