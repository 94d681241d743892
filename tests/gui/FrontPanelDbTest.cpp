// The data base as the program's windows share it: opened when the front
// panel is first shown, the names list on the panel, choosing a subject,
// saving, the consistency command, and closing at shutdown.

#include "../db/DbFixture.h"

#include "AppWindows.h"
#include "NamesTableModel.h"
#include "TDBaseForm.h"
#include "TMainForm.h"
#include "TNamesGrid.h"
#include "TNamesListBox.h"

#include <QAction>
#include <QMenu>
#include <QPushButton>
#include <QTest>

using namespace zeltran;
using namespace zeltran::test;

using FrontPanelDb = DbFixture;

TEST_F(FrontPanelDb, TheWindowsShareOneDataBaseFromShowToShutdown) {
    {
        DataBase db(s);
        ASSERT_TRUE(db.OpenDataBase());
        s.LastName = QStringLiteral("Adams");
        db.InsertSubject(QStringLiteral("Al"));
        s.LastName = QStringLiteral("Baker");
        db.InsertSubject(QStringLiteral("Bo"));
    }
    s.newPeID = 1;
    s.WheelDiam = 20; // calibrated: no question at start
    AppWindows windows(s);
    TMainForm* f = windows.forms.MainForm;
    DataBase* db = windows.forms.Db;
    ASSERT_NE(db, nullptr);
    f->show();
    QTRY_COMPARE(f->windowTitle(), QStringLiteral("Vision"));
    EXPECT_TRUE(db->isOpen());
    EXPECT_EQ(s.newPeID, 3);
    EXPECT_TRUE(f->btPers->isVisibleTo(f->DBGridBox));
    EXPECT_FALSE(f->DBGridBox->isVisible());

    // "List of Names", then a double click on Baker.
    f->ListOfNames1->trigger();
    EXPECT_TRUE(f->DBGridBox->isVisible());
    TNamesGrid* grid = f->NamesList->NamesDBGrid;
    grid->setCurrentIndex(grid->model()->index(1, 0));
    // The Personal window follows the list.
    f->btPers->click();
    EXPECT_TRUE(windows.forms.DBaseForm->isVisible());
    EXPECT_EQ(windows.forms.DBaseForm->persIndex(), 2);
    emit f->NamesList->rowActivated();
    EXPECT_TRUE(s.NameChosen);
    EXPECT_EQ(s.PersIndex, 2);
    EXPECT_EQ(s.LastName, QStringLiteral("Baker"));
    EXPECT_FALSE(f->DBGridBox->isVisible());
    EXPECT_FALSE(windows.forms.DBaseForm->isVisible());
    EXPECT_TRUE(f->Start->isEnabled());

    // "Save data" stores the record under the next number.
    addTrials(s, 1, 3);
    f->updateDerivedState();
    ASSERT_TRUE(f->Save1->isEnabled());
    f->Save1->trigger();
    EXPECT_EQ(count(*db, QStringLiteral("SELECT COUNT(*) FROM TESTS WHERE PERS_INDEX = 2")), 1);
    EXPECT_FALSE(AnyTrials(s));
    EXPECT_EQ(s.newTest, 2);

    f->Consistency1->trigger();
    EXPECT_EQ(MessageBox::lastText(), QStringLiteral("Data base is consistent"));

    // Shutdown closes the data base.
    MessageBox::setNextAnswer(MessageBox::Answer::Yes);
    f->close();
    EXPECT_TRUE(f->shutDown());
    EXPECT_FALSE(db->isOpen());
}

TEST_F(FrontPanelDb, AnUnlistedAliasLeavesAnEmptyCaptionAndNoDataBaseMenu) {
    s.DBAlias = QStringLiteral("Nowhere");
    s.WheelDiam = 20;
    AppWindows windows(s);
    TMainForm* f = windows.forms.MainForm;
    f->show();
    QTRY_VERIFY(!MessageBox::texts().isEmpty());
    // It says why: the alias is not listed.
    EXPECT_TRUE(MessageBox::texts().contains(QStringLiteral(
        "Unable to open the Data Base:\n\rthis session will not be stored in the Data Base"
        "\n\rNowhere: alias \"Nowhere\" is not listed in Aliases.ini")))
        << qPrintable(MessageBox::texts().join(QLatin1Char('|')));
    EXPECT_TRUE(f->windowTitle().isEmpty());
    EXPECT_FALSE(f->Database1->isEnabled());
    EXPECT_TRUE(f->btPers->isHidden());
    MessageBox::setNextAnswer(MessageBox::Answer::Yes);
    f->close();
}
