// The names list, the Personal window and the consistency report, against
// real SQLite files.

#include "../db/DbFixture.h"

#include "AsciiImport.h"

#include "Forms.h"
#include "NamesTableModel.h"
#include "TConstsFm.h"
#include "TDBaseForm.h"
#include "TNamesGrid.h"
#include "TNamesListBox.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QSplitter>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>

#include <functional>

using namespace zeltran;
using namespace zeltran::test;

namespace {

// Runs inspect on the next modal window, then closes it; fails the test
// (and closes the window) when none appears within the time given, so a
// modal exec() never hangs the suite.
class ModalGuard {
public:
    // Polls every 20 ms for an active modal widget, so it works while a caller sits inside a modal
    // exec(). The first modal found is inspected and closed. If none appears before timeoutMs, the
    // polling just stops and seen() stays false; each test checks seen() itself.
    explicit ModalGuard(std::function<void(QWidget*)> inspect, int timeoutMs = 5000)
        : m_inspect(std::move(inspect)) {
        m_clock.start();
        m_timer.setInterval(20);
        // The lambda captures this; the guard must outlive any exec() it is meant to end.
        QObject::connect(&m_timer, &QTimer::timeout, [this, timeoutMs] {
            if (QWidget* w = QApplication::activeModalWidget()) {
                m_timer.stop();
                m_seen = true;
                // The inspector may be empty, as in the brief-report test, and then the window is
                // only closed.
                if (m_inspect)
                    m_inspect(w);
                // Closing happens after inspect has run, so inspect sees the window fully built,
                // and the exec() that opened it returns.
                w->close();
            } else if (m_clock.elapsed() > timeoutMs) {
                m_timer.stop();
            }
        });
        m_timer.start();
    }
    // Stops polling when a guard goes out of scope before any modal has appeared.
    ~ModalGuard() { m_timer.stop(); }
    bool seen() const { return m_seen; }

private:
    std::function<void(QWidget*)> m_inspect;
    QTimer m_timer;
    QElapsedTimer m_clock;
    bool m_seen = false;
};

// Inserts Clark, Adams, Baker, Adams, Dunn in that order, each with first name Pat. They get
// patient IDs 1 to 5, as the tests expect (Clark/1, Adams/2, Baker/3, Adams/4, Dunn/5). The names
// list starts hidden, so each test can see whether a call shows it.
class DbWindows : public OpenDbFixture {
protected:
    void SetUp() override {
        OpenDbFixture::SetUp();
        // TDBaseForm instances built from forms reach the data base through this pointer.
        forms.Db = db.get();
        for (const char* n : {"Clark", "Adams", "Baker", "Adams", "Dunn"}) {
            s.LastName = QString::fromLatin1(n);
            db->InsertSubject(QStringLiteral("Pat"));
        }
        box = std::make_unique<TNamesListBox>(s, db.get());
        box->resize(500, 300);
        box->hide();
    }
    void TearDown() override {
        box.reset();
        OpenDbFixture::TearDown();
    }
    // Yields -1 when the view has no current index; currentName() then reads the model with that
    // row.
    int currentRow() const { return box->NamesDBGrid->currentIndex().row(); }
    // Joins last name and patient ID as "Adams/2", so the checks can tell the two subjects named
    // Adams apart.
    QString currentName() const {
        return box->namesModel()->lastNameAt(currentRow()) + QLatin1Char('/') +
               QString::number(box->currentPersIndex());
    }

    Forms forms;
    std::unique_ptr<TNamesListBox> box;
};

} // namespace

// Each typed text picks the nearest name in alphabetical order. "Bz" falls after Baker and lands
// on Clark/1. "Zed" lies past every name and lands on the last, Dunn/5. "" opens at the first row,
// the earlier of the two Adams.
TEST_F(DbWindows, ShowNamesListOpensAtTheNearestName) {
    const struct {
        const char* typed;
        const char* current;
    } cases[] = {
        {"Adams", "Adams/2"}, {"B", "Baker/3"},     {"Bz", "Clark/1"}, {"", "Adams/2"},
        {"Zed", "Dunn/5"},    {"baker", "Baker/3"}, // the first letter as the name mask gives it
    };
    for (const auto& c : cases) {
        // Hiding first means the visibility check below proves that this call showed the list.
        box->hide();
        s.LastName = QString::fromLatin1(c.typed);
        box->ShowNamesList();
        EXPECT_TRUE(box->isVisible()) << c.typed;
        EXPECT_EQ(currentName(), QString::fromLatin1(c.current)) << c.typed;
    }
    // The columns and their labels.
    QAbstractItemModel* m = box->NamesDBGrid->model();
    EXPECT_EQ(m->headerData(2, Qt::Horizontal).toString(), QStringLiteral("Patient ID"));
    // Without a data base the list stays hidden.
    box->hide();
    // With no alias there is no data base to list.
    s.DBAlias.clear();
    box->ShowNamesList();
    EXPECT_FALSE(box->isVisible());
}

// Renaming the table makes every read of the names fail while the connection stays open; the
// rename is undone at the end.
TEST_F(DbWindows, ALookUpThatCannotReadSaysSoAndOffersNothing) {
    QSignalSpy selected(box.get(), &TNamesListBox::subjectSelected);
    // The names cannot be read (a locked file, a lost server, ...).
    exec(*db, QStringLiteral("ALTER TABLE \"NAMES\" RENAME TO \"NAMES_AWAY\""));
    const struct {
        const char* lastName;
        int32_t persIndex;
    } cases[] = {{"Baker", 0}, {"", 3}, {"Evans", 0}, {"Baker", 3}};
    for (const auto& c : cases) {
        MessageBox::clearHistory();
        // With the warning on, an unknown name would otherwise bring the insert question; the read
        // error must replace it.
        s.WarnNewName = true;
        s.LastName = QString::fromLatin1(c.lastName);
        s.PersIndex = c.persIndex;
        box->LookUpSubject();
        // Neither "Patient ID probably wrong" nor an offer to insert the name
        // (a second subject of that name).
        ASSERT_EQ(MessageBox::texts().size(), 1) << c.lastName;
        EXPECT_TRUE(
            MessageBox::texts()[0].startsWith(QStringLiteral("Unable to read the Data Base: ")))
            << qPrintable(MessageBox::texts()[0]);
        EXPECT_EQ(MessageBox::history()[0].kind, MessageBox::Kind::Error);
        EXPECT_EQ(selected.count(), 0);
        // A failed look-up leaves the typed ID as it was.
        EXPECT_EQ(s.PersIndex, c.persIndex);
    }
    // The same for the look-up of an import: nothing asked, nothing stored.
    MessageBox::clearHistory();
    s.LastName = QStringLiteral("Baker");
    s.FirstName = QStringLiteral("Pat");
    addTrials(s, 1, 3);
    EXPECT_EQ(ImportNameAndStore(*db, s, QStringLiteral("baker.txt")), ImportOutcome::NotStored);
    ASSERT_EQ(MessageBox::texts().size(), 1);
    EXPECT_TRUE(MessageBox::texts()[0].startsWith(QStringLiteral("Unable to read the Data Base: ")))
        << qPrintable(MessageBox::texts()[0]);
    // The table is restored before counting, so the counts show that nothing was stored and no
    // name was added while it was gone.
    exec(*db, QStringLiteral("ALTER TABLE \"NAMES_AWAY\" RENAME TO \"NAMES\""));
    EXPECT_EQ(count(*db, QStringLiteral("SELECT COUNT(*) FROM \"TESTS\"")), 0);
    EXPECT_EQ(count(*db, QStringLiteral("SELECT COUNT(*) FROM \"NAMES\"")), 5);
}

TEST_F(DbWindows, LookUpActsOnWhatItFinds) {
    QSignalSpy selected(box.get(), &TNamesListBox::subjectSelected);
    // Two subjects of that name: the list opens at the first, nothing chosen.
    s.LastName = QStringLiteral("Adams");
    s.PersIndex = 0;
    box->LookUpSubject();
    EXPECT_TRUE(box->isVisible());
    EXPECT_EQ(currentName(), QStringLiteral("Adams/2"));
    EXPECT_EQ(selected.count(), 0);
    EXPECT_EQ(s.PersIndex, 0);

    // Name and ID that do not belong together.
    box->hide();
    s.LastName = QStringLiteral("Baker");
    // Baker is ID 3, so the pair Baker/2 matches no row.
    s.PersIndex = 2;
    box->LookUpSubject();
    EXPECT_EQ(MessageBox::texts(), QStringList{QStringLiteral("Patient ID probably wrong")});
    EXPECT_EQ(s.PersIndex, 2);
    EXPECT_FALSE(box->isVisible());

    // A single match is chosen at once.
    s.LastName = QStringLiteral("Adams");
    // Name and ID together pick out the second Adams alone.
    s.PersIndex = 4;
    s.NameChosen = false;
    box->LookUpSubject();
    EXPECT_EQ(selected.count(), 1);
    EXPECT_TRUE(s.NameChosen);
    EXPECT_EQ(s.PersIndex, 4);
    EXPECT_EQ(s.LastName, QStringLiteral("Adams"));

    // An unknown name, with the warning option off: nothing happens.
    MessageBox::clearHistory();
    s.WarnNewName = false;
    s.LastName = QStringLiteral("Evans");
    s.PersIndex = 0;
    box->LookUpSubject();
    EXPECT_TRUE(MessageBox::texts().isEmpty());
    // The highest ID still being 5 shows that no row was inserted.
    EXPECT_EQ(db->MaxPersIndex(), 5);
    // With it on: the question, and Cancel inserts nothing, Yes inserts.
    s.WarnNewName = true;
    // The queued answer is taken by the next message box the look-up raises.
    MessageBox::setNextAnswer(MessageBox::Answer::Cancel);
    box->LookUpSubject();
    EXPECT_EQ(MessageBox::texts(),
              QStringList{QStringLiteral("Evans not in the data base. Insert this name now?")});
    EXPECT_EQ(MessageBox::history().last().kind, MessageBox::Kind::Warning);
    EXPECT_EQ(db->MaxPersIndex(), 5);
    s.LastName = QStringLiteral("Evans");
    MessageBox::setNextAnswer(MessageBox::Answer::Yes);
    box->ShowNamesList();
    box->LookUpSubject();
    ASSERT_TRUE(db->FindSubject(6).has_value());
    EXPECT_EQ(db->FindSubject(6)->LastName, QStringLiteral("Evans"));
    EXPECT_EQ(currentName(), QStringLiteral("Evans/6"));
    // After Evans takes ID 6, the next free ID becomes 7.
    EXPECT_EQ(s.newPeID, 7);

    // Nothing typed: the list opens at its beginning.
    box->hide();
    s.LastName.clear();
    s.PersIndex = 0;
    box->LookUpSubject();
    EXPECT_TRUE(box->isVisible());
    EXPECT_EQ(currentRow(), 0);
}

// A double click on the current row emits rowActivated once. SelectSubject then copies that row's
// name and ID into the session and resets the test number.
TEST_F(DbWindows, SelectSubjectTakesTheCurrentRow) {
    QSignalSpy selected(box.get(), &TNamesListBox::subjectSelected);
    s.LastName = QStringLiteral("Baker");
    box->ShowNamesList();
    // A non-zero test number makes the reset to 0 visible.
    s.TestNum = 9;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(box.get()));
    QSignalSpy activated(box.get(), &TNamesListBox::rowActivated);
    const QModelIndex idx = box->NamesDBGrid->currentIndex();
    QTest::mouseClick(box->NamesDBGrid->viewport(), Qt::LeftButton, {},
                      box->NamesDBGrid->visualRect(idx).center());
    QTest::mouseDClick(box->NamesDBGrid->viewport(), Qt::LeftButton, {},
                       box->NamesDBGrid->visualRect(idx).center());
    EXPECT_EQ(activated.count(), 1);
    box->SelectSubject();
    EXPECT_EQ(selected.count(), 1);
    EXPECT_EQ(s.LastName, QStringLiteral("Baker"));
    EXPECT_EQ(s.PersIndex, 3);
    EXPECT_EQ(s.TestNum, 0);
}

// Ins adds a pending row with a placeholder name and the next free ID, 6 (the highest was 5). The
// row is written only when the cursor leaves it.
TEST_F(DbWindows, InsKeyAddsANumberedRowThatIsPostedWhenLeft) {
    s.LastName = QStringLiteral("Baker");
    box->ShowNamesList();
    QTest::keyClick(box->NamesDBGrid, Qt::Key_Insert);
    NamesTableModel* m = box->namesModel();
    const int row = currentRow();
    ASSERT_GE(row, 0);
    EXPECT_TRUE(m->isPendingInsert(row));
    EXPECT_EQ(m->lastNameAt(row), QStringLiteral("Insert name!"));
    EXPECT_EQ(box->currentPersIndex(), 6);
    // The examiner types over the name, then moves to another row.
    ASSERT_TRUE(m->setData(m->index(row, 0), QStringLiteral("Abbot")));
    QTest::keyClick(box->NamesDBGrid, Qt::Key_Down);
    // QTRY_VERIFY keeps processing events until the posted row leaves the model clean.
    QTRY_VERIFY(!m->isDirty());
    ASSERT_TRUE(db->FindSubject(6).has_value());
    EXPECT_EQ(db->FindSubject(6)->LastName, QStringLiteral("Abbot"));
    // The cursor stays on the row the examiner went to.
    EXPECT_EQ(currentName(), QStringLiteral("Baker/3"));

    // Ins, then Esc: the new row is dropped.
    QTest::keyClick(box->NamesDBGrid, Qt::Key_Insert);
    EXPECT_TRUE(m->isDirty());
    QSignalSpy esc(box.get(), &TNamesListBox::escapePressed);
    // The first Escape drops the pending row and is consumed by the grid. Only a second Escape,
    // with nothing pending, reaches the window as escapePressed.
    QTest::keyClick(box->NamesDBGrid, Qt::Key_Escape);
    EXPECT_FALSE(m->isDirty());
    EXPECT_EQ(esc.count(), 0);
    QTest::keyClick(box->NamesDBGrid, Qt::Key_Escape);
    EXPECT_EQ(esc.count(), 1);
    // The highest ID stays 6, so the second pending row was never stored.
    EXPECT_EQ(db->MaxPersIndex(), 6);
}

// One stored test for Baker lets the question name its count, "1 test".
TEST_F(DbWindows, CtrlDelAsksThenDeletesTheSubjectWithItsTests) {
    s.PersIndex = 3;
    addTrials(s, 1, 4);
    ASSERT_TRUE(db->StoreTest().ok());
    s.LastName = QStringLiteral("Baker");
    box->ShowNamesList();
    ASSERT_EQ(currentName(), QStringLiteral("Baker/3"));
    QSignalSpy cleared(box.get(), &TNamesListBox::aboutToDeleteName);
    MessageBox::setNextAnswer(MessageBox::Answer::Cancel);
    QTest::keyClick(box->NamesDBGrid, Qt::Key_Delete, Qt::ControlModifier);
    // The signal comes before the question, so it is emitted even when the examiner cancels.
    EXPECT_EQ(cleared.count(), 1);
    // It says whom and what it deletes: two subjects may share a name.
    ASSERT_EQ(MessageBox::texts().size(), 1);
    EXPECT_TRUE(MessageBox::texts()[0].startsWith(QStringLiteral("Delete record?\n\r")));
    EXPECT_TRUE(MessageBox::texts()[0].endsWith(
        QStringLiteral("Baker (patient ID 3) will be deleted with 1 test and personal details.")))
        << qPrintable(MessageBox::texts()[0]);
    EXPECT_TRUE(db->FindSubject(3).has_value());
    // Delete alone does nothing to the row.
    QTest::keyClick(box->NamesDBGrid, Qt::Key_Delete);
    EXPECT_EQ(MessageBox::texts().size(), 1);
    MessageBox::setNextAnswer(MessageBox::Answer::Ok);
    QTest::keyClick(box->NamesDBGrid, Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_FALSE(db->FindSubject(3).has_value());
    // The deleted subject's test takes its trials with it.
    EXPECT_EQ(count(*db, QStringLiteral("SELECT COUNT(*) FROM TRIALS")), 0);
    // After the deletion the cursor moves to the row that follows Baker in name order.
    EXPECT_EQ(currentName(), QStringLiteral("Clark/1"));
}

TEST_F(DbWindows, TheQueryCanBeShownInsteadOfTheNames) {
    s.LastName = QStringLiteral("Adams");
    s.PersIndex = 0;
    // The look-up leaves both Adams rows in Query1, which showQuery puts in the grid.
    ASSERT_EQ(db->LookUpSubject(), LookUpResult::Several);
    box->showQuery();
    EXPECT_TRUE(box->showsQuery());
    QAbstractItemModel* m = box->NamesDBGrid->model();
    ASSERT_EQ(m->rowCount(), 2);
    EXPECT_EQ(m->headerData(2, Qt::Horizontal).toString(), QStringLiteral("Person ID"));
    box->NamesDBGrid->setCurrentIndex(m->index(1, 0));
    // Moving the grid's current row moves Query1's current record too; row 1 is the second Adams,
    // ID 4.
    EXPECT_EQ(db->Query1.current()->PersIndex, 4);
    // Ctrl+Del never deletes from the query.
    QTest::keyClick(box->NamesDBGrid, Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_TRUE(MessageBox::texts().isEmpty());
    box->showNames();
    EXPECT_FALSE(box->showsQuery());
    EXPECT_EQ(box->NamesDBGrid->model()->rowCount(), 5);
}

// Showing a subject creates no personal row. The first edit does, and it is written when the list
// moves to another subject. The address is stored with CR LF line ends, the phone number is cut to
// the column's width, and the birth date is typed as digits ddmmyyyy.
TEST_F(DbWindows, PersonalWindowFollowsTheListAndCreatesTheRowOnFirstEdit) {
    TDBaseForm form(s, forms);
    form.setNamesList(box.get());
    s.LastName = QStringLiteral("Adams");
    box->ShowNamesList();
    form.show();
    // The caption says whose details these are.
    EXPECT_TRUE(form.windowTitle().startsWith(QStringLiteral("Personal: ")));
    EXPECT_TRUE(form.windowTitle().endsWith(QStringLiteral("Adams (patient ID 2)")))
        << qPrintable(form.windowTitle());
    EXPECT_EQ(form.persIndex(), 2);
    EXPECT_TRUE(form.mmAddress->isEnabled());
    EXPECT_TRUE(form.mmAddress->toPlainText().isEmpty());
    EXPECT_EQ(count(*db, QStringLiteral("SELECT COUNT(*) FROM personal")),
              0); // looking creates nothing

    form.mmAddress->setPlainText(QStringLiteral("1 Main Street\nSpringfield"));
    QTest::keyClicks(form.edPhone, QStringLiteral("555-0100 ext 12345"));
    QTest::keyClicks(form.edBirthDate, QStringLiteral("28021950"));
    // Moving in the list writes the row and shows the next subject's.
    box->NamesDBGrid->setCurrentIndex(box->NamesDBGrid->model()->index(1, 0));
    EXPECT_EQ(form.persIndex(), 4);
    EXPECT_TRUE(form.mmAddress->toPlainText().isEmpty());
    auto d = db->LoadPersonal(2);
    ASSERT_TRUE(d.has_value());
    EXPECT_EQ(d->Address, QStringLiteral("1 Main Street\r\nSpringfield"));
    EXPECT_EQ(d->PhoneNum, QStringLiteral("555-0100 ext 1")); // the column's 14 characters
    EXPECT_EQ(d->BirthDate, QDate(1950, 2, 28));

    // Back to the first: its details are shown again.
    box->NamesDBGrid->setCurrentIndex(box->NamesDBGrid->model()->index(0, 0));
    EXPECT_EQ(form.edBirthDate->text(), QStringLiteral("28/02/1950"));
    EXPECT_EQ(form.mmAddress->toPlainText(), QStringLiteral("1 Main Street\nSpringfield"));
    // An impossible date is shown in red and does not replace the stored one;
    // closing writes the rest.
    form.edBirthDate->clear();
    QTest::keyClicks(form.edBirthDate, QStringLiteral("31022001"));
    // A non-empty style sheet is how the field shows the date in red.
    EXPECT_FALSE(form.edBirthDate->styleSheet().isEmpty());
    form.mmComments->setPlainText(QStringLiteral("Wears contact lenses"));
    // Close asks: No goes on editing, Yes closes with the stored date.
    MessageBox::clearHistory();
    MessageBox::setNextAnswer(MessageBox::Answer::No);
    QTest::mouseClick(form.btFinish, Qt::LeftButton);
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(MessageBox::texts(),
              QStringList{QStringLiteral("The birth date 31/02/2001 is not a valid date.\n\r"
                                         "Close and keep the stored birth date?")});
    MessageBox::setNextAnswer(MessageBox::Answer::Yes);
    QTest::mouseClick(form.btFinish, Qt::LeftButton);
    EXPECT_FALSE(form.isVisible());
    d = db->LoadPersonal(2);
    EXPECT_EQ(d->Comments, QStringLiteral("Wears contact lenses"));
    EXPECT_EQ(d->BirthDate, QDate(1950, 2, 28));
    // Only the first subject's row exists; the second was looked at but never edited.
    EXPECT_EQ(count(*db, QStringLiteral("SELECT COUNT(*) FROM personal")), 1);
}

// Without the personal table the button is hidden, the editors are disabled, and closing writes
// nothing.
TEST_F(DbWindows, PersonalWindowWithoutThePersonalTableIsInert) {
    s.PersonalAvailable = false;
    TNamesListBox list(s, db.get());
    EXPECT_TRUE(list.btPers->isHidden());
    TDBaseForm form(s, forms);
    form.setNamesList(&list);
    s.LastName = QStringLiteral("Adams");
    list.ShowNamesList();
    form.show();
    EXPECT_FALSE(form.mmAddress->isEnabled());
    form.close();
    EXPECT_EQ(count(*db, QStringLiteral("SELECT COUNT(*) FROM personal")), 0);
}

TEST_F(DbWindows, AConsistentDataBaseShowsTheReportOnlyBriefly) {
    // No inspector and a 300 ms limit; the wait of 350 ms runs past it, so a report that is still
    // open or has been opened would be seen.
    ModalGuard guard(nullptr, 300);
    EXPECT_TRUE(TConstsFm::CheckConsistency(*db));
    QTest::qWait(350);
    EXPECT_FALSE(guard.seen());
    const QWidgetList tops = QApplication::topLevelWidgets();
    EXPECT_EQ(
        std::count_if(tops.begin(), tops.end(),
                      [](QWidget* w) { return w->objectName() == QStringLiteral("ConstsFm"); }),
        0);
}

// Two trials belong to test 1, whose subject ID 0 does not exist. The third trial points at test
// 7, which does not exist either, hence "trial #3".
TEST_F(DbWindows, BrokenReferencesAreListedInTwoPanesAndPrinted) {
    // Test 1 without a subject, as older versions could store one.
    exec(*db, QStringLiteral("INSERT INTO \"TESTS\" (TEST_NUM, PERS_INDEX) VALUES (1, 0)"));
    for (int k = 0; k < 2; ++k)
        exec(*db, QStringLiteral("INSERT INTO \"TRIALS\" (TEST_NUM, PHASE) VALUES (1, 1)"));
    exec(*db, QStringLiteral("INSERT INTO TRIALS (TEST_NUM, PHASE) VALUES (7, 1)"));
    QString tests, trials, title;
    QStringList menu;
    int leftWidth = 0, width = 0, handle = 0;
    // The report is modal inside CheckConsistency. The guard copies what it needs while the window
    // is open, because the window closes right after. An ASSERT in the lambda leaves only the
    // lambda.
    ModalGuard guard([&](QWidget* w) {
        auto* f = qobject_cast<TConstsFm*>(w);
        ASSERT_NE(f, nullptr);
        title = f->windowTitle();
        tests = f->TestsMemo->toPlainText();
        trials = f->TrialsMemo->toPlainText();
        for (QAction* a : f->MainMenu1->actions())
            menu << a->text();
        leftWidth = f->TestsMemo->width();
        width = f->width();
        handle = f->Splitter1->handleWidth();
    });
    EXPECT_FALSE(TConstsFm::CheckConsistency(*db));
    EXPECT_TRUE(guard.seen());
    EXPECT_EQ(title, QStringLiteral("Consistency check"));
    EXPECT_EQ(tests, QStringLiteral("In test #1 nonexisting ID#0"));
    EXPECT_EQ(trials, QStringLiteral("In trial #3 nonexisting test#7"));
    EXPECT_EQ(menu, (QStringList{"Exit", "Print"}));
    EXPECT_EQ(width, 870);
    // The splitter opens with the left pane at half the width, less the handle.
    EXPECT_EQ(leftWidth, width / 2 - handle);

    // Both lists go to the printer whole.
    TConstsFm form;
    form.setReport(db->CheckConsistency());
    form.show();
    form.resize(1000, 500);
    QApplication::processEvents();
    // After a resize to 1000 the split stays at the middle.
    EXPECT_EQ(form.TestsMemo->width() + form.Splitter1->handleWidth(), 500);
    QTemporaryDir out;
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(out.filePath(QStringLiteral("report.pdf")));
    form.printTo(printer);
    const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    if (pdftotext.isEmpty())
        GTEST_SKIP() << "pdftotext not installed";
    QProcess p;
    p.start(pdftotext, {out.filePath(QStringLiteral("report.pdf")), QStringLiteral("-")});
    ASSERT_TRUE(p.waitForFinished(10000));
    const QString text = QString::fromUtf8(p.readAllStandardOutput());
    EXPECT_TRUE(text.contains(QStringLiteral("In test #1 nonexisting ID#0"))) << qPrintable(text);
    EXPECT_TRUE(text.contains(QStringLiteral("In trial #3 nonexisting test#7")))
        << qPrintable(text);

    // Exit closes the window; Print opens the print dialog.
    ModalGuard dialog([](QWidget* w) { EXPECT_EQ(w->windowTitle(), QStringLiteral("Print")); });
    form.Print1->trigger();
    EXPECT_TRUE(dialog.seen());
    form.Exit1->trigger();
    EXPECT_FALSE(form.isVisible());
}
