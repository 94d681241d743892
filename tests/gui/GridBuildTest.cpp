// The grid construction window: selection and numbering by clicks on the
// wheel, the file it saves, and what it refuses.
#include "AppWindows.h"
#include "GridFile.h"
#include "MessageBox.h"
#include "Session.h"
#include "SessionFile.h"
#include "TGridBuild.h"
#include "TestUtil.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <vector>

using namespace zeltran;

namespace {

class GridBuild : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(test::copyDataDir(dir.path()));
        s.WorkDir = dir.path();
        ASSERT_TRUE(LoadSession(s).ok()); // 8 spokes, 4 rings, 32 points, 4 sequences
        MessageBox::clearHistory();
        windows = std::make_unique<AppWindows>(s);
    }
    void TearDown() override {
        w.reset();
        windows.reset();
    }
    void open() {
        w = std::make_unique<TGridBuild>(s, windows->forms, nullptr);
        w->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
    }
    void click(const TGridPoint& node) {
        QTest::mouseClick(w.get(), Qt::LeftButton, {},
                          w->wheelGeometry().NodePixel(node.Spoke, node.Ring));
    }
    // The first usable nodes outside the centre, ring by ring.
    std::vector<TGridPoint> usableNodes(size_t count) const {
        std::vector<TGridPoint> out;
        for (int r = 1; r <= s.NumRings; ++r)
            for (int sp = 1; sp <= s.NumSpokes && out.size() < count; ++sp)
                if (w->NodeUsable(sp, r))
                    out.push_back({sp, r});
        return out;
    }
    QRgb at(const TGridPoint& node) const {
        return w->canvas().pixel(w->wheelGeometry().NodePixel(node.Spoke, node.Ring)) & 0xFFFFFF;
    }

    QTemporaryDir dir;
    Session s;
    std::unique_ptr<AppWindows> windows;
    std::unique_ptr<TGridBuild> w;
};

TEST_F(GridBuild, StartsInNeitherModeShowingTheFirstSequence) {
    open();
    EXPECT_FALSE(w->btNumbering->isEnabled());
    EXPECT_FALSE(w->btSaving->isEnabled());
    EXPECT_EQ(w->edSampl->text(), QStringLiteral("1"));
    EXPECT_EQ(w->construction().PointsPerSeq, 32);
    // Clicks do nothing before a mode is chosen.
    click(usableNodes(1)[0]);
    EXPECT_EQ(w->construction().selectedCount(), 0);
}

TEST_F(GridBuild, TwelveNodesNumberedTwiceAreSavedAndReadBack) {
    open();
    const auto nodes = usableNodes(12);
    ASSERT_EQ(nodes.size(), 12u);
    const TGridPoint inForce = s.GridPoints[1][1];

    w->btSelecting->click();
    EXPECT_TRUE(w->btNumbering->isEnabled());
    // Candidates are open circles in the field colour with a black rim.
    EXPECT_EQ(at(nodes[0]), 0xFFFFFFu);
    for (const TGridPoint& n : nodes)
        click(n);
    EXPECT_EQ(w->construction().selectedCount(), 12);
    EXPECT_EQ(at(nodes[0]), 0x0000FFu); // chosen: blue
    click(nodes[11]);
    click(nodes[11]); // twice: chosen again
    EXPECT_EQ(w->construction().selectedCount(), 12);

    w->btNumbering->click();
    EXPECT_TRUE(w->btSaving->isEnabled());
    EXPECT_EQ(w->construction().PointsPerSeq, 12);
    for (const TGridPoint& n : nodes)
        click(n);
    EXPECT_EQ(w->construction().NumberedCount, 12);
    EXPECT_EQ(w->edSampl->text(), QStringLiteral("1"));
    std::vector<TGridPoint> reversed(nodes.rbegin(), nodes.rend());
    for (const TGridPoint& n : reversed)
        click(n);
    EXPECT_EQ(w->edSampl->text(), QStringLiteral("2"));

    w->btSaving->click();
    // Where the file is and how to put it in force.
    ASSERT_EQ(MessageBox::texts().size(), 1);
    EXPECT_TRUE(MessageBox::lastText().startsWith(
        "The grid is saved as " + QDir::toNativeSeparators(dir.filePath("NewGrid.grd")) + "."))
        << qPrintable(MessageBox::lastText());
    EXPECT_TRUE(MessageBox::lastText().contains("copy it over 32@8x4.grd"));
    GridData back;
    ASSERT_TRUE(
        ParseGridFile(test::readFile(dir.filePath("NewGrid.grd")), "NewGrid.grd", back).ok());
    EXPECT_EQ(back.numSpokes, 8);
    EXPECT_EQ(back.numRings, 4);
    EXPECT_EQ(back.pointsPerSeq, 12);
    EXPECT_EQ(back.numSequences, 2);
    EXPECT_EQ(back.sequences[0], QList<TGridPoint>(nodes.begin(), nodes.end()));
    EXPECT_EQ(back.sequences[1], QList<TGridPoint>(reversed.begin(), reversed.end()));
    // The grid in force is untouched: a test run now still has all of it.
    EXPECT_EQ(s.GridPoints[1][1], inForce);
    EXPECT_EQ(s.NumGridPoints, 32);
    EXPECT_TRUE(w->isVisible()); // the window stays open
}

TEST_F(GridBuild, NumberingIgnoresUnselectedAndRepeatedNodes) {
    open();
    const auto nodes = usableNodes(3);
    w->btSelecting->click();
    click(nodes[0]);
    click(nodes[1]);
    w->btNumbering->click();
    click(nodes[2]); // not selected
    EXPECT_EQ(w->construction().NumberedCount, 0);
    click(nodes[1]);
    click(nodes[1]); // already numbered in this sequence
    EXPECT_EQ(w->construction().NumberedCount, 1);
    EXPECT_EQ(w->construction().point(1, 1), nodes[1]);
    // Numbered: the disc is erased to the field colour around the number.
    EXPECT_NE(at(nodes[1]), 0x0000FFu);
    EXPECT_EQ(at(nodes[0]), 0x0000FFu);
}

TEST_F(GridBuild, NodesUnderAPointerCannotBeChosen) {
    s.NumSpokes = 16; // every other spoke runs along a pointer
    open();
    const TGridPoint covered{2, 4};
    ASSERT_FALSE(w->NodeUsable(covered.Spoke, covered.Ring));
    ASSERT_TRUE(w->NodeUsable(1, 4));
    ASSERT_TRUE(w->NodeUsable(1, 0)); // the centre may be chosen
    w->btSelecting->click();
    click(covered);
    EXPECT_EQ(w->construction().selectedCount(), 0);
    click({1, 4});
    click({1, 0});
    EXPECT_TRUE(w->construction().isSelected(1, 4));
    EXPECT_TRUE(w->construction().isSelected(1, 0));
}

TEST_F(GridBuild, SavingNeedsANumberAndReportsAFailedWrite) {
    open();
    const auto nodes = usableNodes(12);
    ASSERT_EQ(nodes.size(), 12u);
    w->btSelecting->click();
    for (const TGridPoint& n : nodes)
        click(n);
    w->btNumbering->click();
    w->btSaving->click(); // nothing numbered yet
    EXPECT_FALSE(QFile::exists(dir.filePath("NewGrid.grd")));
    EXPECT_TRUE(MessageBox::texts().isEmpty());

    click(nodes[0]);
    ASSERT_TRUE(QDir(dir.path()).mkdir("NewGrid.grd")); // a folder in the file's place
    w->btSaving->click();
    EXPECT_EQ(MessageBox::texts(), QStringList{"Cannot write grid file"});
    EXPECT_TRUE(w->isVisible());
}

// The grid reader takes twelve points a sequence or more: a smaller grid
// is refused, with a word, and nothing is written.
TEST_F(GridBuild, AGridOfFewerThanTwelvePointsIsNotSaved) {
    open();
    const auto nodes = usableNodes(3);
    w->btSelecting->click();
    for (const TGridPoint& n : nodes)
        click(n);
    w->btNumbering->click();
    click(nodes[0]);
    w->btSaving->click();
    EXPECT_FALSE(QFile::exists(dir.filePath("NewGrid.grd")));
    ASSERT_EQ(MessageBox::texts().size(), 1);
    EXPECT_TRUE(MessageBox::lastText().startsWith(
        "A grid needs at least 12 points in a sequence; this one has 3."));
    EXPECT_TRUE(w->isVisible());
}

TEST_F(GridBuild, CancelReleasesTheWindow) {
    QPointer<TGridBuild> window = TGridBuild::open(s, windows->forms, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.data()));
    window->btCancel->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(window.isNull());
}

} // namespace
