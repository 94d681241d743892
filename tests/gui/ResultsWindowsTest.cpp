// The results map and the results table on an offscreen screen: picking a
// node, the symbols on the canvas, the information panel, keys, the units of
// the table and printing both to PDF.
#include "Forms.h"
#include "MessageBox.h"
#include "PrintDialog.h"
#include "RadioGroup.h"
#include "ResultsDrawing.h"
#include "Session.h"
#include "SharedRoutines.h"
#include "TChoosFrm.h"
#include "TMainForm.h"
#include "TTablForm.h"

#include <gtest/gtest.h>

#include "WhenModal.h"

#include <QApplication>
#include <QCheckBox>
#include <QImage>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <cmath>
#include <functional>
#include <memory>

namespace zeltran {
namespace {

constexpr QRgb Black = 0x000000, White = 0xFFFFFF, Red = 0xFF0000;

QRgb px(const QImage& img, QPoint p) {
    return img.pixel(p) & 0xFFFFFF;
}

QString runTool(const QString& tool, const QStringList& args) {
    QProcess p;
    p.start(tool, args);
    if (!p.waitForFinished(60000))
        return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The first page of a PDF as an image.
QImage pdfPage(const QString& pdf, const QString& dir) {
    const QString stem = dir + QStringLiteral("/page");
    runTool(QStringLiteral("pdftoppm"),
            {"-png", "-r", "50", "-f", "1", "-l", "1", "-singlefile", pdf, stem});
    return QImage(stem + QStringLiteral(".png"));
}

class ResultsWindowsTest : public ::testing::Test {
protected:
    void SetUp() override {
        MessageBox::clearHistory();
        PrintDialog::clearAnswers();
        PrintDialog::clearHistory();
        s.NumRings = 8;
        s.NumSpokes = 16;
        s.MaxEccent = 8;
        s.WheelAngl = 9;
        s.FieldSize = 8;
        s.WheelSize = 9;
        s.WheelMargin = 1;
        s.WheelDiam = 30;
        s.Distance = 57.3f;
        s.SizeAdjust = 1;
        s.ManualMode = false;
        s.myForegrInd = 0;
        s.myBackgrInd = 15;
        ComputeWheelGeometry(s);
        map = std::make_unique<TChoosFrm>(s, forms);
        forms.ChoosFrm = map.get();
        // A wide screen, as the examiner's; the offscreen one is square.
        map->setWindowState(Qt::WindowNoState);
        map->setGeometry(0, 0, 1280, 800);
    }
    void TearDown() override {
        map.reset();
        PrintDialog::clearAnswers();
    }

    // A trial at a grid node (ring 0 is the fovea), recorded in ScoreMap as
    // the test modes record it.
    void addTrial(int phase, int spoke, int ring, uint8_t score, const QString& shown = "K",
                  double mm = 3) {
        const int i = ++s.rec.PhaseTrialCount[phase];
        s.rec.TrialPos[phase][i] = {float((spoke - 1) * 22.5), float(ring)};
        s.rec.TrialScore[phase][i] = score;
        s.rec.TrialShown[phase][i] = shown;
        s.rec.TrialAnswer[phase][i] =
            score == ScoreRight ? shown : (score == ScoreWrong ? "X" : "/");
        s.rec.TrialLetSize[phase][i] = mm;
        if (ring > 0)
            s.rec.ScoreMap[phase][spoke][ring] = score;
        else
            for (int sp = 1; sp <= 16; ++sp)
                s.rec.ScoreMap[phase][sp][0] = score;
    }

    void showMap(int phase, TGridPoint centre = NoPoint) {
        map->PrepareResults(phase, centre);
        map->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(map.get()));
        QApplication::processEvents();
        map->Repaint();
    }
    QPoint node(int spoke, int ring) const { return map->wheelGeometry().NodePixel(spoke, ring); }
    void click(QPoint at) {
        QTest::mouseClick(map.get(), Qt::LeftButton, Qt::NoModifier, at);
        QApplication::processEvents();
    }

    Session s;
    Forms forms;
    std::unique_ptr<TChoosFrm> map;
};

TEST_F(ResultsWindowsTest, PickingANodeMovesTheRedMark) {
    addTrial(PhaseGlobal, 3, 2, ScoreRight);
    addTrial(PhaseGlobal, 7, 5, ScoreRight);
    addTrial(PhaseGlobal, 5, 8, ScoreRight); // on the largest circle
    addTrial(PhaseGlobal, 9, 3, ScoreWrong); // half recognised only
    addTrial(PhaseGlobal, 1, 0, ScoreRight); // the fovea
    map->Memo1->show();
    showMap(PhaseGlobal);

    // Refused: the largest circle, the fovea, an unrecognised node.
    const QImage before = map->canvas();
    for (QPoint at :
         {node(5, 8), QPoint(map->wheelGeometry().CX, map->wheelGeometry().CY), node(9, 3)}) {
        click(at);
        EXPECT_EQ(map->Map.SelectedPoint, NoPoint);
    }
    EXPECT_EQ(map->canvas(), before);
    EXPECT_EQ(map->btClose->text(), "Close");

    // A click near a recognised node picks it.
    click(node(3, 2) + QPoint(3, -2));
    EXPECT_EQ(map->Map.SelectedPoint, (TGridPoint{3, 2}));
    EXPECT_EQ(map->btClose->text(), "Go on");
    EXPECT_EQ(px(map->canvas(), node(3, 2)), Red);

    // The node already selected: nothing changes.
    const QImage marked = map->canvas();
    click(node(3, 2));
    EXPECT_EQ(map->canvas(), marked);

    // A second pick moves the mark; the old node gets its white back.
    click(node(7, 5));
    EXPECT_EQ(map->Map.SelectedPoint, (TGridPoint{7, 5}));
    EXPECT_EQ(px(map->canvas(), node(7, 5)), Red);
    EXPECT_EQ(px(map->canvas(), node(3, 2)), White);

    // Closing hides Memo1: clicks are ignored until the next pick is asked.
    map->reject();
    EXPECT_FALSE(map->Memo1->isVisibleTo(map.get()));
    map->show();
    map->Repaint();
    EXPECT_EQ(map->Map.SelectedPoint, NoPoint); // each showing starts afresh
    click(node(3, 2));
    EXPECT_EQ(map->Map.SelectedPoint, NoPoint);
}

TEST_F(ResultsWindowsTest, SubjectViewSymbolsOnTheMap) {
    addTrial(PhaseGlobal, 5, 4, ScoreWrong);
    addTrial(PhaseGlobal, 1, 0, ScoreNone);
    addTrial(PhaseGlobal, 1, 0, ScoreNone);
    map->rbSubj->setChecked(true);
    showMap(PhaseGlobal);
    const QImage img = map->canvas();
    const int S = map->SymbolSize;
    ASSERT_GT(S, 6);
    const QPoint at = node(5, 4);
    const int q = (S - 4) / 2;
    EXPECT_EQ(px(img, at + QPoint(-q, q)), Black); // lower left half
    EXPECT_EQ(px(img, at + QPoint(q, -q)), White); // upper right half
    // Two foveal trials: upper left and upper right of the centre.
    const QPoint c(map->wheelGeometry().CX, map->wheelGeometry().CY);
    EXPECT_EQ(px(img, c + QPoint(-S, -S)), Black);
    EXPECT_EQ(px(img, c + QPoint(S, -S)), Black);
    EXPECT_EQ(px(img, c + QPoint(-S, S + S / 2 + 2)), White);

    // The Specialist view draws the same trial as an ellipse the size of the
    // letter, on the labelled wheel.
    map->rbDctr->click();
    map->Repaint();
    const QImage specialist = map->canvas();
    EXPECT_NE(specialist, img);
    EXPECT_EQ(px(specialist, at), 0xC0C0C0u); // score 1 fills silver
}

// Beside the buttons, clear of the wheel: the key to the symbols of the view
// shown, and for the Global phase the line that explains the score.
TEST_F(ResultsWindowsTest, TheLegendExplainsTheSymbolsAndTheScore) {
    addTrial(PhaseGlobal, 3, 2, ScoreRight);
    map->rbSubj->setChecked(true);
    showMap(PhaseGlobal);
    const WheelGeometry& g = map->wheelGeometry();
    const int left = map->GroupBox1->geometry().right() + 12;
    const QImage subject = map->canvas();
    // The legend's white box starts beside the buttons, on the wheel's
    // centre line, and ends before the rim.
    EXPECT_EQ(px(subject, QPoint(left - 4, g.CY)), Black);
    EXPECT_EQ(px(subject, QPoint(left, g.CY)), Black); // its outline
    EXPECT_EQ(px(subject, QPoint(left + 2, g.CY)), White);
    int topGlobal = g.CY;
    while (px(subject, QPoint(left + 2, topGlobal - 1)) == White)
        --topGlobal;
    int right = left + 2; // along the box's first row, above its contents
    while (px(subject, QPoint(right + 1, topGlobal + 1)) == White)
        ++right;
    EXPECT_GT(right, left + 150);
    const double dy = g.CY - topGlobal;
    EXPECT_LT(right, g.CX - std::sqrt(double(g.R) * g.R - dy * dy) - 10);
    // Its symbol column: the Subject view's squares, then the ellipses.
    const auto silverIn = [&](const QImage& img) {
        int n = 0;
        for (int y = g.CY - 150; y < g.CY + 150; ++y)
            for (int x = left; x < left + 24; ++x)
                n += px(img, QPoint(x, y)) == 0xC0C0C0u;
        return n;
    };
    map->rbDctr->click();
    map->Repaint();
    // The misread ellipse is silver; the square is black and white.
    EXPECT_GT(silverIn(map->canvas()), silverIn(subject) + 20);

    // Without the score line for other phases: a shorter box.
    map->hide();
    addTrial(PhaseLocal, 3, 2, ScoreRight);
    showMap(PhaseLocal, {3, 3});
    int topLocal = g.CY;
    while (px(map->canvas(), QPoint(left + 2, topLocal - 1)) == White)
        --topLocal;
    EXPECT_GT(topLocal, topGlobal + 20);
}

TEST_F(ResultsWindowsTest, GlobalScoreAndInformationPanel) {
    TMainForm main(s, forms);
    forms.MainForm = &main;
    s.LastName = QStringLiteral("Doe");
    s.PersIndex = 7;
    main.RefreshSubjectForm();
    addTrial(PhaseGlobal, 3, 2, ScoreRight);
    addTrial(PhaseGlobal, 4, 1, ScoreWrong);
    showMap(PhaseGlobal);
    EXPECT_EQ(map->lbScore->text(), "Score: 7.0/10 (without fovea 7.0/10)\n"
                                    "Linear: 1.5/2 (without fovea 1.5/2)");
    const QStringList info = map->TestInfo->toPlainText().split('\n');
    ASSERT_EQ(info.size(), 7);
    EXPECT_EQ(info[0], "Name: Doe");
    EXPECT_EQ(info[1], "Patient ID: 7");
    EXPECT_TRUE(info[6].startsWith("Date: "));
    const QStringList params = map->TestInfo1->toPlainText().split('\n');
    ASSERT_EQ(params.size(), 7);
    EXPECT_EQ(params[2], "Polar.: Dark on Light (G0/G15)");
    EXPECT_EQ(params[3], "Type: Sloan letters");
    EXPECT_FALSE(map->lbContrast->isVisible()); // full contrast
    map->hide();

    // Another phase shows no score; diminished contrast shows its warning.
    s.myForegrInd = 3;
    s.myBackgrInd = 12;
    s.Contrast = 0.5f;
    addTrial(PhaseLocal, 3, 2, ScoreRight);
    showMap(PhaseLocal, {3, 3});
    EXPECT_TRUE(map->lbScore->text().isEmpty());
    EXPECT_TRUE(map->lbContrast->isVisible());
    EXPECT_EQ(map->lbContrast->text(), "Diminished contrast 0.50");
    forms.MainForm = nullptr;
}

TEST_F(ResultsWindowsTest, EmptyGlobalPhaseScoresZero) {
    showMap(PhaseGlobal);
    EXPECT_EQ(map->lbScore->text(), "Score: 0.0/0 (without fovea 0.0/0)\n"
                                    "Linear: 0.0/0 (without fovea 0.0/0)");
}

TEST_F(ResultsWindowsTest, ThresholdSuggestionReachesTheParameterLines) {
    for (int k = 0; k < 3; ++k)
        addTrial(PhaseThreshold, 3, 4, k == 2 ? ScoreRight : ScoreWrong, "K", 3 + k);
    showMap(PhaseThreshold, {3, 4});
    // 5 mm at 57.3 cm and 4 degrees: 4.4, down onto the ladder's 4.
    EXPECT_EQ(map->TestInfo1->toPlainText().split('\n').first(), "Size adj.: 4.00");
}

TEST_F(ResultsWindowsTest, EscapeAndInsertClose) {
    for (int key : {Qt::Key_Escape, Qt::Key_Insert}) {
        showMap(PhaseGlobal);
        QTest::keyClick(map.get(), Qt::Key(key));
        EXPECT_FALSE(map->isVisible()) << key;
        // Also while a button has the focus.
        showMap(PhaseGlobal);
        map->btTable->setFocus();
        QTest::keyClick(map->btTable, Qt::Key(key));
        EXPECT_FALSE(map->isVisible()) << key;
    }
}

TEST_F(ResultsWindowsTest, PrintingTheMapToPdf) {
    QTemporaryDir dir;
    dir.setAutoRemove(qEnvironmentVariableIsEmpty("KEEP_PDF"));
    addTrial(PhaseGlobal, 3, 2, ScoreNone);
    addTrial(PhaseGlobal, 7, 5, ScoreRight);
    map->rbDctr->setChecked(true);

    // Cancelled: nothing printed, the window stays as it was.
    map->Memo1->show();
    showMap(PhaseGlobal);
    PrintDialog::setNextCancel();
    map->PrintBut->click();
    EXPECT_TRUE(map->isVisible());
    EXPECT_TRUE(map->Memo1->isVisible());
    EXPECT_TRUE(map->GroupBox1->isVisible());
    EXPECT_FALSE(map->Label1->isVisible());

    const QString pdf = dir.filePath("map.pdf");
    PrintDialog::setNextPdf(pdf);
    map->PrintBut->click();
    EXPECT_FALSE(map->isVisible()); // printing closes the map
    EXPECT_TRUE(map->GroupBox1->isVisibleTo(map.get()));
    EXPECT_FALSE(map->Label1->isVisibleTo(map.get()));
    ASSERT_TRUE(QFileInfo::exists(pdf));

    const QString text = runTool("pdftotext", {"-layout", pdf, "-"});
    EXPECT_TRUE(text.contains("Zeltran Test")) << text.toStdString();
    EXPECT_TRUE(text.contains("Name:")) << text.toStdString();
    // The key to the symbols and to the score is printed too.
    for (const char* key : {"Recognised", "Misread: half credit", "Not seen (no answer)"})
        EXPECT_TRUE(text.contains(key)) << key << "\n" << text.toStdString();
    EXPECT_TRUE(text.contains("weighted")) << text.toStdString(); // the score line
    EXPECT_FALSE(text.contains("Specialist"));                    // the buttons are not printed
    EXPECT_FALSE(text.contains("Click at any"));                  // nor the pick prompt

    // On white: a white page with the wheel's rings and a black symbol.
    const QImage page = pdfPage(pdf, dir.path());
    ASSERT_FALSE(page.isNull());
    int black = 0, silver = 0, white = 0;
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x) {
            const QColor c = page.pixelColor(x, y);
            if (c.lightness() < 40)
                ++black;
            else if (std::abs(c.red() - 0xC0) < 30 && c.red() == c.blue())
                ++silver;
            else if (c.lightness() > 250)
                ++white;
        }
    EXPECT_GT(white, page.width() * page.height() / 2);
    EXPECT_GT(silver, 200);
    EXPECT_GT(black, 20);
}

TEST_F(ResultsWindowsTest, TableListsTheTrialsInEveryUnit) {
    QTemporaryDir dir;
    dir.setAutoRemove(qEnvironmentVariableIsEmpty("KEEP_PDF"));
    addTrial(PhaseGlobal, 5, 4, ScoreRight, "K", 5);
    addTrial(PhaseGlobal, 1, 4, ScoreWrong, "Z", 14.54);
    addTrial(PhaseGlobal, 3, 2, ScoreNone, "D", 3);
    showMap(PhaseGlobal);
    map->rbSubj->setChecked(true);
    const QString pdf = dir.filePath("table.pdf");
    QStringList lines;
    QList<QStringList> rows[NumLetterUnits];

    whenModal([&](QWidget* w) {
        auto* table = qobject_cast<TTablForm*>(w);
        ASSERT_NE(table, nullptr);
        EXPECT_EQ(table->RadioGroupTb->ItemIndex(), UnitMM);
        EXPECT_FALSE(table->GroupBox1->isVisible());
        EXPECT_FALSE(table->TestInfo1->isVisible());
        EXPECT_TRUE(table->TestInfo->isVisible());
        for (int u = 0; u < NumLetterUnits; ++u) {
            table->RadioGroupTb->item(u)->click();
            rows[u] = table->GridRows();
        }
        lines = table->PrintLines();
        PrintDialog::setNextPdf(pdf);
        table->btPrint->click();
        // Escape closes the table.
        QTest::keyClick(table, Qt::Key_Escape);
    });
    map->btTable->click();
    EXPECT_TRUE(map->rbDctr->isChecked()); // the table switches the map to the Specialist view

    ASSERT_EQ(rows[UnitMM].size(), 4);
    EXPECT_EQ(rows[UnitMM][0], (QStringList{"Ecc", "Angle", "Shown", "Answer", "Score", "mm"}));
    EXPECT_EQ(rows[UnitMM][1], (QStringList{"2.0", "45.0", "D", "/", "0.0", "3.0"}));
    EXPECT_EQ(rows[UnitMM][2], (QStringList{"4.0", "0.0", "Z", "X", "0.5", "14.5"}));
    EXPECT_EQ(rows[UnitMM][3], (QStringList{"4.0", "90.0", "K", "K", "1.0", "5.0"}));
    EXPECT_EQ(rows[UnitMUnits][2][5], "10.0");
    EXPECT_EQ(rows[UnitPoints][2][5], " 41");
    EXPECT_EQ(rows[UnitFraction][0][5], "Fractions");
    EXPECT_EQ(rows[UnitFraction][3][5], "20/120");
    EXPECT_EQ(rows[UnitVisus][3][5], "0.17");
    EXPECT_EQ(rows[UnitLogMAR][0][5], "logMAR");
    EXPECT_EQ(rows[UnitLogMAR][3][5], "0.78");

    ASSERT_TRUE(QFileInfo::exists(pdf));
    // The text extractor spaces words its own way: compare the words.
    const QString text = runTool("pdftotext", {"-layout", pdf, "-"}).simplified();
    EXPECT_TRUE(text.contains("Z E L T R A N T E S T")) << text.toStdString();
    EXPECT_TRUE(text.contains("Name: ")) << text.toStdString();
    // Printed in the unit chosen last.
    EXPECT_TRUE(text.contains("Ecc Angle Shown Answer Score logMAR")) << text.toStdString();
    EXPECT_TRUE(text.contains("4.0 90.0 K K 1.0 0.78")) << text.toStdString();
    ASSERT_GE(lines.size(), 12);
    EXPECT_EQ(lines[0], "               Z E L T R A N   T E S T");
    EXPECT_EQ(lines[8], "");
}

TEST_F(ResultsWindowsTest, TableOfAnEmptyPhaseHasOnlyTheTitleRow) {
    showMap(PhaseWords);
    int rowCount = -1;
    whenModal([&](QWidget* w) {
        auto* table = qobject_cast<TTablForm*>(w);
        ASSERT_NE(table, nullptr);
        rowCount = table->StringGrid1->rowCount();
        // Cancelling the print dialog prints nothing.
        PrintDialog::setNextCancel();
        table->btPrint->click();
        table->btCloseTb->click();
    });
    map->btTable->click();
    EXPECT_EQ(rowCount, 0);
    EXPECT_EQ(PrintDialog::history(), QStringList{QString()});
}

} // namespace
} // namespace zeltran
