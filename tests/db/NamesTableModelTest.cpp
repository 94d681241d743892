// The names table as the list edits it: the insert, post and delete rules.

#include "NamesTableModel.h"
#include "DbFixture.h"

using namespace zeltran;
using namespace zeltran::test;

namespace {

class NamesModelTest : public OpenDbFixture {
protected:
    // Fills the list with four subjects through the program, then selects the model; each step
    // after the open can be skipped or fail, so the early return keeps a skipped or broken open
    // from touching a missing data base.
    void SetUp() override {
        OpenDbFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // Numbers follow insert order: Clark 1, Adams 2, Baker 3, Adams 4, and newPeID ends at 5.
        for (const char* n : {"Clark", "Adams", "Baker", "Adams"}) {
            s.LastName = QString::fromLatin1(n);
            // The argument is read before InsertSubject runs, so newPeID is 4 only for the second
            // Adams, which alone gets "Zoe"; the first Adams sees 2 and gets "Al".
            db->InsertSubject(n[0] == 'A' && s.newPeID == 4 ? QStringLiteral("Zoe")
                                                            : QStringLiteral("Al"));
        }
        model = db->NamesTable();
        ASSERT_NE(model, nullptr);
        model->select();
    }
    QStringList shown() {
        QStringList out;
        // Asks for rows up to 1 << 20 (1,048,576) so that rowCount covers every row the tests make
        // and not only those fetched so far.
        model->fetchTo(1 << 20);
        // Each row reads "last first number", so an empty first name leaves two spaces, as in "Fox
        // 6".
        for (int r = 0; r < model->rowCount(); ++r)
            out << QStringLiteral("%1 %2 %3")
                       .arg(model->data(model->index(r, 0)).toString(),
                            model->data(model->index(r, 1)).toString(),
                            model->data(model->index(r, 2)).toString());
        return out;
    }
    NamesTableModel* model = nullptr;
};

} // namespace

TEST_F(NamesModelTest, RowsInLastFirstOrderWithTheNumberReadOnly) {
    // Sorted by last name, then first name: the two Adams rows order by "Al" before "Zoe", not by
    // number.
    EXPECT_EQ(shown(), (QStringList{"Adams Al 2", "Adams Zoe 4", "Baker Al 3", "Clark Al 1"}));
    EXPECT_EQ(model->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Last Name"));
    EXPECT_EQ(model->headerData(1, Qt::Horizontal).toString(), QStringLiteral("First Name"));
    EXPECT_EQ(model->headerData(2, Qt::Horizontal).toString(), QStringLiteral("Patient ID"));
    EXPECT_FALSE(model->flags(model->index(0, 2)) & Qt::ItemIsEditable);
    EXPECT_TRUE(model->flags(model->index(0, 0)) & Qt::ItemIsEditable);
    EXPECT_FALSE(model->setData(model->index(0, 2), 77));
    EXPECT_EQ(model->data(model->index(0, 2), Qt::TextAlignmentRole).toInt(), int(Qt::AlignCenter));
    // Nearest row at or after a key, and a subject's own row.
    EXPECT_EQ(model->rowAtOrAfter(QStringLiteral("B")), 2);
    EXPECT_EQ(model->rowAtOrAfter(QStringLiteral("Adams")), 0);
    EXPECT_EQ(model->rowAtOrAfter(QString()), 0);
    // A key after every name gives 4, one past the last row.
    EXPECT_EQ(model->rowAtOrAfter(QStringLiteral("Zz")), 4);
    EXPECT_EQ(model->rowOfSubject(4), 1);
    EXPECT_EQ(model->rowOfSubject(1), 3);
    EXPECT_EQ(model->rowOfSubject(99), -1);
}

TEST_F(NamesModelTest, AnInsertedRowTakesTheTypedNameAndTheNextNumber) {
    s.LastName = QStringLiteral("Insert name!");
    s.SessionChanged = false;
    // insertName takes s.LastName as the typed name, hands out newPeID (5) and moves it to 6,
    // marks the session changed and empties s.LastName.
    ASSERT_TRUE(model->insertName(1));
    EXPECT_TRUE(model->isPendingInsert(1));
    EXPECT_EQ(model->lastNameAt(1), QStringLiteral("Insert name!"));
    EXPECT_EQ(model->persIndexAt(1), 5);
    EXPECT_EQ(s.newPeID, 6);
    EXPECT_TRUE(s.SessionChanged);
    EXPECT_TRUE(s.LastName.isEmpty());
    // The examiner overwrites the name; leaving the row posts it.
    ASSERT_TRUE(model->setData(model->index(1, 0), QStringLiteral("evans")));
    ASSERT_TRUE(model->setData(model->index(1, 1), QStringLiteral("Eve")));
    ASSERT_TRUE(model->post()) << qPrintable(model->lastError().text());
    // "evans" comes back as "Evans", and the posted row sorts to the end.
    EXPECT_EQ(shown(), (QStringList{"Adams Al 2", "Adams Zoe 4", "Baker Al 3", "Clark Al 1",
                                    "Evans Eve 5"}));
    EXPECT_EQ(db->FindSubject(5)->LastName, QStringLiteral("Evans"));
}

TEST_F(NamesModelTest, ARowLeftWithoutALastNameIsNotKept) {
    // A new row whose name was erased vanishes; its number stays used.
    s.LastName = QStringLiteral("Insert name!");
    ASSERT_TRUE(model->insertName(0));
    ASSERT_TRUE(model->setData(model->index(0, 0), QString()));
    // The emptied row is dropped without a message, yet number 5 stays spent: newPeID is still 6.
    ASSERT_TRUE(model->post());
    EXPECT_EQ(shown().size(), 4);
    EXPECT_TRUE(MessageBox::texts().isEmpty());
    EXPECT_EQ(s.newPeID, 6);
    // A row inserted with no last name at hand gets neither name nor number.
    ASSERT_TRUE(model->insertName(0));
    EXPECT_EQ(model->persIndexAt(0), 0);
    ASSERT_TRUE(model->post());
    EXPECT_EQ(shown().size(), 4);
    EXPECT_EQ(s.newPeID, 6);
    // When a name is typed into such a row it takes a number as it is
    // kept, so that every subject in the list can be chosen.
    ASSERT_TRUE(model->insertName(0));
    ASSERT_TRUE(model->setData(model->index(0, 0), QStringLiteral("Fox")));
    // The number is handed out only now, as the name is kept: 6, and newPeID moves to 7.
    ASSERT_TRUE(model->post());
    EXPECT_EQ(shown().last(), QStringLiteral("Fox  6"));
    EXPECT_EQ(s.newPeID, 7);
}

TEST_F(NamesModelTest, ErasingASubjectsNameAsksBeforeItsTestsGo) {
    // Subject 3 is Baker; one stored test with three trials.
    s.PersIndex = 3;
    addTrials(s, 1, 3);
    ASSERT_TRUE(db->StoreTest().ok());
    const int row = model->rowOfSubject(3);
    ASSERT_GE(row, 0);
    // Cancel: the old name comes back, nothing is deleted.
    MessageBox::setNextAnswer(MessageBox::Answer::Cancel);
    // A name of one blank counts as erased, which brings the question up.
    ASSERT_TRUE(model->setData(model->index(row, 0), QStringLiteral(" ")));
    ASSERT_TRUE(model->post());
    EXPECT_EQ(MessageBox::texts(), QStringList{QStringLiteral("Delete record?")});
    EXPECT_EQ(model->lastNameAt(model->rowOfSubject(3)), QStringLiteral("Baker"));
    EXPECT_EQ(count(*db, QStringLiteral("SELECT COUNT(*) FROM \"TESTS\"")), 1);
    // OK: the subject goes with its tests.
    MessageBox::setNextAnswer(MessageBox::Answer::Ok);
    // With OK the subject is deleted together with its TESTS and TRIALS rows.
    ASSERT_TRUE(model->setData(model->index(model->rowOfSubject(3), 0), QString()));
    ASSERT_TRUE(model->post());
    EXPECT_EQ(model->rowOfSubject(3), -1);
    EXPECT_EQ(count(*db, QStringLiteral("SELECT COUNT(*) FROM \"TESTS\"")), 0);
    EXPECT_EQ(count(*db, QStringLiteral("SELECT COUNT(*) FROM \"TRIALS\"")), 0);
    EXPECT_EQ(shown(), (QStringList{"Adams Al 2", "Adams Zoe 4", "Clark Al 1"}));
}

TEST_F(NamesModelTest, DeletingARowTakesTheSubjectsTests) {
    s.PersIndex = 2;
    addTrials(s, 1, 3);
    ASSERT_TRUE(db->StoreTest().ok());
    s.PersIndex = 4;
    addTrials(s, 1, 2);
    ASSERT_TRUE(db->StoreTest().ok());
    // Subject 2 had three trials; the two left belong to subject 4.
    ASSERT_TRUE(model->deleteName(model->rowOfSubject(2)));
    EXPECT_EQ(shown(), (QStringList{"Adams Zoe 4", "Baker Al 3", "Clark Al 1"}));
    EXPECT_EQ(count(*db, QStringLiteral("SELECT COUNT(*) FROM \"TRIALS\"")), 2);
    // The table model's own removal goes the same way.
    ASSERT_TRUE(model->removeRow(model->rowOfSubject(4)));
    // removeRow only marks the row; submitAll carries the deletion out, tests and trials included.
    ASSERT_TRUE(model->submitAll());
    EXPECT_EQ(count(*db, QStringLiteral("SELECT COUNT(*) FROM \"TRIALS\"")), 0);
    EXPECT_EQ(count(*db, QStringLiteral("SELECT COUNT(*) FROM \"TESTS\"")), 0);
}

TEST_F(NamesModelTest, EditedNamesAreCutAndCapitalised) {
    const int row = model->rowOfSubject(1);
    ASSERT_TRUE(
        model->setData(model->index(row, 0), QStringLiteral("  o'connor-fitzwilliam-smythe ")));
    ASSERT_TRUE(model->setData(model->index(row, 1), QStringLiteral("maximilianus")));
    ASSERT_TRUE(model->post());
    const auto n = db->FindSubject(1);
    ASSERT_TRUE(n.has_value());
    // The trimmed 27 letters are cut to 20, and only the first letter is raised.
    EXPECT_EQ(n->LastName, QStringLiteral("O'connor-fitzwilliam"));
    // "maximilianus" (12) is cut to 10 letters.
    EXPECT_EQ(n->FirstName, QStringLiteral("Maximilian"));
    // Closing posts what is pending.
    ASSERT_TRUE(model->setData(model->index(model->rowOfSubject(1), 1), QStringLiteral("Max")));
    // The "Max" edit is not yet posted; closing the data base posts it, which the fresh DataBase
    // then reads back.
    ASSERT_TRUE(db->CloseDataBase().ok());
    DataBase again(s);
    ASSERT_TRUE(again.OpenDataBase());
    EXPECT_EQ(again.FindSubject(1)->FirstName, QStringLiteral("Max"));
}

TEST_F(NamesModelTest, ManyNamesAreFetchedUpToTheWantedRow) {
    {
        // One transaction for all 3000 inserts; the zero-padded names make text order match number
        // order, N0000 to N2999, after Clark.
        DataBase::WriteTransaction tx(*db);
        for (int i = 0; i < 3000; ++i)
            exec(*db,
                 QStringLiteral(
                     "INSERT INTO \"NAMES\" (LAST_NAME, FIRST_NAME, PERS_INDEX) VALUES (?, '', ?)"),
                 {QStringLiteral("N%1").arg(i, 4, 10, QLatin1Char('0')), 100 + i});
        ASSERT_TRUE(tx.commit());
    }
    model->select();
    // No shown() call here: rowOfSubject has to fetch far enough itself to find subject 2600,
    // named N2500.
    const int row = model->rowOfSubject(100 + 2500);
    ASSERT_GE(row, 0);
    EXPECT_EQ(model->lastNameAt(row), QStringLiteral("N2500"));
    EXPECT_EQ(model->lastNameAt(model->rowAtOrAfter(QStringLiteral("N2999"))),
              QStringLiteral("N2999"));
}
