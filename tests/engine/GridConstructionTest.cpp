// Building a grid: selection, numbering into the construction's own table,
// the file it writes and the bounds of the sequence table.
#include "GridConstruction.h"
#include "GridFile.h"
#include "MessageBox.h"
#include "Session.h"
#include "SessionFile.h"
#include "TestUtil.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <vector>

using namespace zeltran;

namespace {

// Each test starts from a fresh copy of the data directory in its own temporary directory, with
// the session loaded from that copy and the message history cleared.
class GridBuilding : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure here stops the test before its body runs, so no test works on a
        // half-prepared session.
        ASSERT_TRUE(test::copyDataDir(dir.path()));
        s.WorkDir = dir.path();
        // Later tests rely on these counts: the grid in force has 32 points a sequence, and the
        // written header starts with 8 spokes and 4 rings.
        ASSERT_TRUE(LoadSession(s).ok()); // 32 points, 4 sequences, 8 spokes, 4 rings
        MessageBox::clearHistory();
    }
    // Twelve nodes: spokes 1..4 on rings 1..3.
    static std::vector<TGridPoint> twelveNodes() {
        // Ring by ring, spoke 1..4 within each ring, so element i is spoke i % 4 + 1 on ring i / 4
        // + 1. Twelve is the least the grid reader accepts in a sequence.
        std::vector<TGridPoint> v;
        for (int r = 1; r <= 3; ++r)
            for (int sp = 1; sp <= 4; ++sp)
                v.push_back({sp, r});
        return v;
    }
    // An ASSERT inside this void helper returns only from the helper, so a failed selection here
    // lets the calling test go on.
    void selectAndNumberMode(GridConstruction& g, const std::vector<TGridPoint>& nodes) {
        g.startSelection();
        for (const TGridPoint& p : nodes)
            ASSERT_EQ(g.toggleSelected(p.Spoke, p.Ring), GridConstruction::SelectResult::Selected);
        g.startNumbering(s.NumSpokes, s.NumRings);
        // Entering numbering makes the sequence length equal to the number of selected nodes.
        ASSERT_EQ(g.PointsPerSeq, int(nodes.size()));
    }
    QTemporaryDir dir;
    Session s;
};

// A construction made from a session mirrors its grid: sequence 1 holding the 32 points in force,
// with neither selection nor numbering under way.
TEST_F(GridBuilding, StartsShowingTheFirstSequenceOfTheGridInForce) {
    GridConstruction g(s);
    EXPECT_FALSE(g.Selecting);
    EXPECT_FALSE(g.Numbering);
    EXPECT_EQ(g.CurSequence, 1);
    EXPECT_EQ(g.PointsPerSeq, 32);
    for (int k = 1; k <= 32; ++k)
        EXPECT_EQ(g.point(1, k), s.GridPoints[1][k]);
    // Nothing has been numbered yet, so there is nothing to save.
    EXPECT_FALSE(g.canSave());
    // Numbering needs a selection first.
    g.startNumbering(s.NumSpokes, s.NumRings);
    EXPECT_FALSE(g.Numbering);
}

TEST_F(GridBuilding, TwelveNodesNumberedTwiceMakeAFileTheReaderAcceptsBack) {
    // Taken before the construction exists, to show afterwards that numbering wrote only into the
    // construction's own table.
    const TGridPoint inForce[3] = {s.GridPoints[1][1], s.GridPoints[2][5], s.GridPoints[3][1]};
    GridConstruction g(s);
    auto nodes = twelveNodes();
    selectAndNumberMode(g, nodes);
    // The second pass runs backwards and starts at spoke 4, ring 3, so each sequence's order can
    // be told apart in the file.
    std::vector<TGridPoint> order1 = nodes, order2(nodes.rbegin(), nodes.rend());
    for (size_t i = 0; i < order1.size(); ++i) {
        const auto res = g.numberNode(order1[i].Spoke, order1[i].Ring);
        ASSERT_EQ(res.kind, GridConstruction::NumberResult::Numbered);
        EXPECT_EQ(res.number, int(i) + 1);
        // Sequence 1 is current from the start, so no click of the first pass opens a sequence.
        EXPECT_FALSE(res.newSequence);
    }
    EXPECT_EQ(g.CurSequence, 1);
    for (size_t i = 0; i < order2.size(); ++i) {
        const auto res = g.numberNode(order2[i].Spoke, order2[i].Ring);
        ASSERT_EQ(res.kind, GridConstruction::NumberResult::Numbered);
        EXPECT_EQ(res.number, int(i) + 1);
        // The first click after the twelfth number begins sequence 2 with 1.
        EXPECT_EQ(res.newSequence, i == 0);
    }
    EXPECT_EQ(g.CurSequence, 2);
    ASSERT_TRUE(g.canSave());

    // A round trip: the construction's data is written, read back as bytes and parsed again. The
    // header line gives spokes, rings, points per sequence and sequences.
    ASSERT_TRUE(WriteGridFile(s.filePath("NewGrid.grd"), g.gridData(s)));
    const auto bytes = test::readFile(s.filePath("NewGrid.grd"));
    EXPECT_TRUE(bytes.startsWith("   8   4   12   2\n   20   35   55   80\n")) << bytes.constData();
    GridData back;
    ASSERT_TRUE(ParseGridFile(bytes, QStringLiteral("NewGrid.grd"), back).ok());
    EXPECT_EQ(back.numSpokes, 8);
    EXPECT_EQ(back.numRings, 4);
    EXPECT_EQ(back.pointsPerSeq, 12);
    EXPECT_EQ(back.numSequences, 2);
    // GridData counts sequences from 0, while CurSequence counts from 1.
    EXPECT_EQ(back.sequences[0], QList<TGridPoint>(order1.begin(), order1.end()));
    EXPECT_EQ(back.sequences[1], QList<TGridPoint>(order2.begin(), order2.end()));

    // The grid in force was not touched.
    EXPECT_EQ(s.GridPoints[1][1], inForce[0]);
    EXPECT_EQ(s.GridPoints[2][5], inForce[1]);
    EXPECT_EQ(s.GridPoints[3][1], inForce[2]);
    // The session's own point count stays 32 even though the new grid has 12 a sequence.
    EXPECT_EQ(s.NumGridPoints, 32);
}

TEST_F(GridBuilding, IgnoredClicksWhileNumbering) {
    GridConstruction g(s);
    selectAndNumberMode(g, twelveNodes());
    ASSERT_EQ(g.numberNode(1, 1).number, 1);
    // Again on a node of the incomplete sequence, on an unselected node, and
    // outside the table.
    EXPECT_EQ(g.numberNode(1, 1).kind, GridConstruction::NumberResult::Ignored);
    EXPECT_EQ(g.numberNode(8, 4).kind, GridConstruction::NumberResult::Ignored);
    EXPECT_EQ(g.numberNode(0, 0).kind, GridConstruction::NumberResult::Ignored);
    EXPECT_EQ(g.numberNode(17, 1).kind, GridConstruction::NumberResult::Ignored);
    EXPECT_EQ(g.numberNode(1, 11).kind, GridConstruction::NumberResult::Ignored);
    // Only the one accepted click is counted, so the next accepted node gets number 2.
    EXPECT_EQ(g.NumberedCount, 1);
    EXPECT_EQ(g.numberNode(2, 1).number, 2);
}

// Only place 1 of sequence 2 is numbered. Places 2 to 12 are filled from sequence 2 of the grid in
// force at the same index.
TEST_F(GridBuilding, UnnumberedPlacesOfTheLastSequenceKeepTheGridInForce) {
    GridConstruction g(s);
    selectAndNumberMode(g, twelveNodes());
    for (const TGridPoint& p : twelveNodes())
        g.numberNode(p.Spoke, p.Ring);
    g.numberNode(3, 2); // sequence 2, number 1
    const GridData d = g.gridData(s);
    ASSERT_EQ(d.numSequences, 2);
    ASSERT_EQ(d.sequences[1].size(), 12);
    EXPECT_EQ(d.sequences[1][0], (TGridPoint{3, 2}));
    // Index k - 1 into the 0-based sequence is compared with the 1-based point k of the grid in
    // force.
    for (int k = 2; k <= 12; ++k)
        EXPECT_EQ(d.sequences[1][k - 1], s.GridPoints[2][k]) << k;
}

// The reader refuses a grid of fewer than twelve points a sequence: such a
// grid is not saved at all, with a word why.
TEST_F(GridBuilding, OnlyAGridTheReaderTakesIsSaved) {
    // Three nodes with one numbered can be saved as far as the construction knows, but the reader
    // rejects 3 points a sequence, and saveRefusal says so with the count.
    GridConstruction few(s);
    selectAndNumberMode(few, {{1, 1}, {2, 2}, {3, 3}});
    few.numberNode(2, 2);
    ASSERT_TRUE(few.canSave());
    GridData back;
    EXPECT_FALSE(ParseGridFile(FormatGridFile(few.gridData(s)), "NewGrid.grd", back).ok());
    EXPECT_EQ(few.saveRefusal(s),
              QStringLiteral("A grid needs at least 12 points in a sequence; this one has 3.\n"
                             "Select more nodes, then number them."));

    GridConstruction twelve(s);
    selectAndNumberMode(twelve, twelveNodes());
    twelve.numberNode(1, 1);
    // An empty string means there is no objection to saving.
    EXPECT_EQ(twelve.saveRefusal(s), QString());
    // One numbered node is enough here: the other eleven places come from the grid in force, and
    // the result parses.
    EXPECT_TRUE(ParseGridFile(FormatGridFile(twelve.gridData(s)), "NewGrid.grd", back).ok());
}

TEST_F(GridBuilding, TheSavedMessageSaysWhereAndHowToUseTheGrid) {
    // The message names the saved path and the two grid-table files it can be copied over.
    const QString text = SavedGridMessage(QStringLiteral("/clinic/zeltran/NewGrid.grd"), s);
    EXPECT_TRUE(
        text.startsWith(QStringLiteral("The grid is saved as /clinic/zeltran/NewGrid.grd.")))
        << qPrintable(text);
    // The two files of the grid table, by name.
    EXPECT_TRUE(text.contains(QStringLiteral("copy it over 32@8x4.grd"))) << qPrintable(text);
    EXPECT_TRUE(text.contains(QStringLiteral("over 40@8x5.grd"))) << qPrintable(text);
}

// 16 × 10 gives 160 nodes, far more than MaxGridPoints, which this test expects to be 80.
TEST_F(GridBuilding, NoMoreThanEightyNodesCanBeSelected) {
    s.NumSpokes = 16;
    s.NumRings = 10;
    GridConstruction g(s);
    g.startSelection();
    int selected = 0;
    for (int r = 1; r <= 10; ++r)
        for (int sp = 1; sp <= 16; ++sp) {
            const auto res = g.toggleSelected(sp, r);
            // selected counts the accepted clicks. Once it reaches MaxGridPoints, every later
            // click returns TooMany, and the selection stays as it was.
            if (selected < MaxGridPoints) {
                ASSERT_EQ(res, GridConstruction::SelectResult::Selected);
                ++selected;
            } else {
                ASSERT_EQ(res, GridConstruction::SelectResult::TooMany);
            }
        }
    EXPECT_EQ(g.selectedCount(), 80);
    // Deselecting one makes room again.
    EXPECT_EQ(g.toggleSelected(1, 1), GridConstruction::SelectResult::Deselected);
    EXPECT_EQ(g.toggleSelected(1, 10), GridConstruction::SelectResult::Selected);
    g.startNumbering(16, 10);
    EXPECT_EQ(g.PointsPerSeq, 80);
}

// Five rings of 16 spokes make exactly 80 nodes. MaxSequences full passes fill the table, and the
// expected CurSequence of 10 ties MaxSequences to 10.
TEST_F(GridBuilding, TheTableEndsAfterTheTenthCompleteSequence) {
    s.NumSpokes = 16;
    s.NumRings = 10;
    GridConstruction g(s);
    g.startSelection();
    std::vector<TGridPoint> nodes;
    for (int r = 1; r <= 5; ++r)
        for (int sp = 1; sp <= 16; ++sp) {
            g.toggleSelected(sp, r);
            nodes.push_back({sp, r});
        }
    g.startNumbering(16, 10);
    ASSERT_EQ(g.PointsPerSeq, 80);
    for (int q = 1; q <= MaxSequences; ++q)
        for (const TGridPoint& p : nodes)
            ASSERT_EQ(g.numberNode(p.Spoke, p.Ring).kind, GridConstruction::NumberResult::Numbered);
    EXPECT_EQ(g.CurSequence, 10);
    EXPECT_EQ(g.NumberedCount, 80);
    // Both the first node and the last node of a further pass are refused with TableFull, and
    // neither the sequence nor the count moves.
    for (const TGridPoint& p : {nodes[0], nodes[79]})
        EXPECT_EQ(g.numberNode(p.Spoke, p.Ring).kind, GridConstruction::NumberResult::TableFull);
    EXPECT_EQ(g.CurSequence, 10);
    EXPECT_EQ(g.NumberedCount, 80);
    const GridData d = g.gridData(s);
    EXPECT_EQ(d.numSequences, 10);
    EXPECT_EQ(d.sequences[9].size(), 80);
    EXPECT_EQ(d.sequences[9][79], nodes[79]);
}

// Starting a new selection after sequence 2 has begun leaves numbering mode, empties the selection
// and blocks saving. Numbering then goes on in sequence 2.
TEST_F(GridBuilding, ANewSelectionContinuesInTheCurrentSequence) {
    GridConstruction g(s);
    selectAndNumberMode(g, twelveNodes());
    for (const TGridPoint& p : twelveNodes())
        g.numberNode(p.Spoke, p.Ring);
    g.numberNode(1, 1); // sequence 2
    ASSERT_EQ(g.CurSequence, 2);
    g.startSelection();
    EXPECT_FALSE(g.Numbering);
    EXPECT_FALSE(g.canSave());
    EXPECT_EQ(g.selectedCount(), 0);
    // Clicks now select, they do not number.
    EXPECT_EQ(g.numberNode(1, 1).kind, GridConstruction::NumberResult::Ignored);
    EXPECT_EQ(g.toggleSelected(1, 1), GridConstruction::SelectResult::Selected);
    g.startNumbering(s.NumSpokes, s.NumRings);
    // The sequence length follows the new selection: one node gives one point a sequence.
    EXPECT_EQ(g.PointsPerSeq, 1);
    const auto res = g.numberNode(1, 1);
    EXPECT_EQ(res.number, 1);
    EXPECT_EQ(g.CurSequence, 2);
}

} // namespace
