// Grid files: the table line, the reader's checks and the fixed-width writer.
#include "GridFile.h"
#include "MessageBox.h"
#include "Session.h"
#include "TestUtil.h"

#include <gtest/gtest.h>

#include <QSet>
#include <QTemporaryDir>

using namespace zeltran;

namespace {

// A grid file of the given counts with points cycling over the nodes.
QByteArray gridText(int spokes, int rings, int points, int sequences,
                    const QByteArray& radii = {}) {
    // Line one holds the four counts in the order spokes, rings, points per sequence, sequences.
    QByteArray t = QByteArray::number(spokes) + " " + QByteArray::number(rings) + " " +
                   QByteArray::number(points) + " " + QByteArray::number(sequences) + "\n";
    if (radii.isEmpty())
        for (int r = 1; r <= rings; ++r)
            t += QByteArray::number(10 * r) + " ";
    else
        t += radii;
    t += "\n";
    // Point k lies on spoke k % spokes + 1 and ring k % rings + 1, so the first point of every
    // sequence is 1 1, the line that the cases below rewrite with replace.
    for (int sq = 0; sq < sequences; ++sq)
        for (int k = 0; k < points; ++k)
            t +=
                QByteArray::number(k % spokes + 1) + " " + QByteArray::number(k % rings + 1) + "\n";
    return t;
}

} // namespace

// SplitGridLine takes the first word, of at most 12 characters, as the file name and the trimmed
// rest as the comment; a line it refuses leaves both outputs as they were and shows the fixed text
// followed directly by the trimmed line.
TEST(GridTableLine, Splits) {
    const struct {
        const char* line;
        bool ok;
        const char* file;
        const char* comment;
    } cases[] = {
        {"32@8x4.grd 32 test points on 4 rings", true, "32@8x4.grd", "32 test points on 4 rings"},
        {"  40@8x5.grd 40 points  ", true, "40@8x5.grd", "40 points"},
        {"abcdefghijkl desc", true, "abcdefghijkl", "desc"}, // 12 characters
        {"abcdefghijklm desc", false, "old", "old comment"}, // 13 characters
        {"nodescription", false, "old", "old comment"},
        {"   ", false, "old", "old comment"},
    };
    for (const auto& c : cases) {
        // Cleared for each case so that lastText belongs to this line alone.
        MessageBox::clearHistory();
        QString file = "old", comment = "old comment";
        EXPECT_EQ(SplitGridLine(QString::fromLatin1(c.line), file, comment), c.ok) << c.line;
        EXPECT_EQ(file, QString::fromLatin1(c.file)) << c.line;
        EXPECT_EQ(comment, QString::fromLatin1(c.comment)) << c.line;
        if (!c.ok) {
            EXPECT_EQ(MessageBox::lastText(),
                      QStringLiteral("Wrong format of grid file name line") +
                          QString::fromLatin1(c.line).trimmed());
        }
    }
}

// The accepted ranges read off the cases are 2 to 16 spokes, 2 to 10 rings, 12 to 80 points and 1
// to 10 sequences. Numbers out of range or nodes off the wheel give Bad grid file, while text that
// is not a number or ends early gives Cannot read file. Ring 0, the foveal point, is taken; spoke
// 0 is not.
TEST(GridFileReader, ChecksTheCountsOfLineOne) {
    const struct {
        const char* name;
        QByteArray text;
        const char* message; // nullptr = accepted
    } cases[] = {
        {"16 spokes, 8 rings, 32 points", gridText(16, 8, 32, 1), nullptr},
        {"foveal point", gridText(8, 2, 12, 1).replace("\n1 1\n", "\n1 0\n"), nullptr},
        {"smallest", gridText(2, 2, 12, 1), nullptr},
        {"largest", gridText(16, 10, 80, 10), nullptr},
        {"11 points", gridText(16, 8, 11, 1), "Bad grid file g.grd"},
        {"17 spokes", gridText(17, 8, 32, 1), "Bad grid file g.grd"},
        {"1 ring", gridText(8, 1, 32, 1), "Bad grid file g.grd"},
        {"11 rings", gridText(8, 11, 32, 1), "Bad grid file g.grd"},
        {"81 points", gridText(8, 4, 81, 1), "Bad grid file g.grd"},
        {"11 sequences", gridText(8, 4, 32, 11), "Bad grid file g.grd"},
        {"0 sequences", gridText(8, 4, 32, 0), "Bad grid file g.grd"},
        {"outermost radius 0", gridText(8, 2, 12, 1, "10 0"), "Bad grid file g.grd"},
        {"negative radius", gridText(8, 2, 12, 1, "-10 20"), "Bad grid file g.grd"},
        {"too few radii", gridText(8, 4, 12, 1, "10 20 30"), "Cannot read file g.grd"},
        {"radius not a number", gridText(8, 2, 12, 1, "10 x"), "Cannot read file g.grd"},
        {"file ends early", gridText(8, 4, 32, 2).left(200), "Cannot read file g.grd"},
        {"spoke beyond the wheel", gridText(8, 2, 12, 1).replace("\n1 1\n", "\n9 1\n"),
         "Bad grid file g.grd"},
        {"spoke 0", gridText(8, 2, 12, 1).replace("\n1 1\n", "\n0 1\n"), "Bad grid file g.grd"},
        {"ring beyond the wheel", gridText(8, 2, 12, 1).replace("\n1 1\n", "\n1 3\n"),
         "Bad grid file g.grd"},
        {"huge ring number", gridText(8, 2, 12, 1).replace("\n1 1\n", "\n1 123456\n"),
         "Bad grid file g.grd"},
        {"word in line 1", QByteArray("8 four 32 1\n"), "Cannot read file g.grd"},
        {"empty", QByteArray(), "Cannot read file g.grd"},
    };
    for (const auto& c : cases) {
        GridData g;
        // Each case parses into a fresh GridData, so no case sees another case's grid.
        const Status st = ParseGridFile(c.text, "g.grd", g);
        if (!c.message) {
            EXPECT_TRUE(st.ok()) << c.name << ": " << st.message().toStdString();
        } else {
            EXPECT_FALSE(st.ok()) << c.name;
            EXPECT_EQ(st.message(), QString::fromLatin1(c.message)) << c.name;
        }
    }
}

// Every grid the reader takes is one the writer writes back the same: rings
// lie outward in order, and every radius is a whole number, as the writer's
// five-character field without decimals keeps it.
TEST(GridFileReader, TakesOnlyRadiiTheWriterKeeps) {
    const struct {
        const char* radii;
        bool ok;
    } cases[] = {
        {"20 35 55 80", true},         {"10.0 20 3e1 4E1", true}, // whole numbers however written
        {"1 2 999999 1000000", true},                             // the widest the reader takes
        {"1 2 999999 1000001", false}, {"80 35 55 20", false}, // a middle ring beyond the outermost
        {"35 55 2 .2", false},    // the outermost would be written as 0
        {"20 35 35 80", false},   // two rings on one circle
        {"0 35 55 80", false},    // a ring on the fixation point
        {"20 35.5 55 80", false}, // written as 36 (or 35): not the same grid
        {"20 35 55 80.4", false},
    };
    // Each accepted grid is written and read again; the radii, the sequences and the written text
    // itself must all come back unchanged.
    for (const auto& c : cases) {
        const QByteArray text = gridText(8, 4, 12, 1, c.radii);
        GridData g;
        const Status st = ParseGridFile(text, "g.grd", g);
        EXPECT_EQ(st.ok(), c.ok) << c.radii;
        if (!st.ok()) {
            EXPECT_EQ(st.message(), QStringLiteral("Bad grid file g.grd")) << c.radii;
            continue;
        }
        GridData back;
        ASSERT_TRUE(ParseGridFile(FormatGridFile(g), "g.grd", back).ok()) << c.radii;
        EXPECT_EQ(back.radii, g.radii) << c.radii;
        EXPECT_EQ(back.sequences, g.sequences) << c.radii;
        EXPECT_EQ(FormatGridFile(back), FormatGridFile(g)) << c.radii;
    }
}

// Only the leading numbers of each line count: the first point line reads as spoke 3, ring 0, and
// 31 lines of 1 1 complete the 32 points that line one names.
TEST(GridFileReader, IgnoresTheRestOfEachLine) {
    QByteArray text = "16 8 32 1 trailing words\n10 20 30 40 50 60 70 80 comment\n3 0 and more\n";
    for (int k = 1; k < 32; ++k)
        text += "1 1\n";
    GridData g;
    ASSERT_TRUE(ParseGridFile(text, "g.grd", g).ok());
    EXPECT_EQ(g.sequences[0][0], (TGridPoint{3, 0}));
    EXPECT_EQ(g.radii.size(), 8);
    EXPECT_FLOAT_EQ(g.radii[7], 80);
}

// ReadGridFile loads the grid named by GridFileName below WorkDir into the session.
TEST(GridFileReader, RefusedFileLeavesTheGridInForce) {
    QTemporaryDir dir;
    zeltran::test::writeFile(dir.path(), "bad.grd", gridText(8, 4, 81, 1));
    zeltran::test::writeFile(dir.path(), "good.grd", gridText(8, 4, 32, 2));
    Session s;
    s.WorkDir = dir.path();
    s.GridFileName = "good.grd";
    ASSERT_TRUE(ReadGridFile(s).ok());
    EXPECT_EQ(s.NumSpokes, 8);
    EXPECT_EQ(s.NumGridPoints, 32);
    EXPECT_EQ(s.NumSequences, 2);
    // Ring eccentricities scale each radius by the outermost one: radius 20 of an outermost 40
    // lies at half of MaxEccent, and the last ring lies at MaxEccent itself.
    EXPECT_DOUBLE_EQ(s.RingEcc[4], s.MaxEccent);
    EXPECT_DOUBLE_EQ(s.RingEcc[2], 20.0 / 40.0 * s.MaxEccent);
    s.GridFileName = "bad.grd";
    EXPECT_EQ(ReadGridFile(s).message(), QStringLiteral("Bad grid file bad.grd"));
    // The refused file left the counts of good.grd in place.
    EXPECT_EQ(s.NumGridPoints, 32);
    s.GridFileName = "missing.grd";
    EXPECT_EQ(ReadGridFile(s).message(), QStringLiteral("Cannot read file missing.grd"));
}

TEST(GridFileWriter, WritesFixedWidthsTheReaderReadsBack) {
    GridData g;
    g.numSpokes = 8;
    g.numRings = 2;
    g.pointsPerSeq = 12;
    g.numSequences = 2;
    g.radii = {12.6f, 80.0f};
    for (int sq = 0; sq < 2; ++sq) {
        QList<TGridPoint> pts;
        for (int k = 0; k < 12; ++k)
            pts.append(TGridPoint{k % 8 + 1, sq + 1});
        g.sequences.append(pts);
    }
    const QByteArray text = FormatGridFile(g);
    const QList<QByteArray> lines = text.split('\n');
    // The counts take fields of 4, 4, 5 and 4 characters, and the radii and point numbers take 5
    // characters each; a radius is rounded to a whole number, so 12.6 is written as 13.
    EXPECT_EQ(lines[0], "   8   2   12   2");
    EXPECT_EQ(lines[1], "   13   80");
    EXPECT_EQ(lines[2], "    1    1");
    // Two header lines, 24 point lines and the empty piece after the final line break.
    EXPECT_EQ(lines.size(), 2 + 24 + 1);

    GridData back;
    ASSERT_TRUE(ParseGridFile(text, "NewGrid.grd", back).ok());
    EXPECT_FLOAT_EQ(back.radii[0], 13.0f);
    EXPECT_EQ(back.sequences, g.sequences);
}

TEST(GridFileWriter, WideRadiiStillReadBack) {
    GridData g;
    g.numSpokes = 2;
    g.numRings = 2;
    g.pointsPerSeq = 12;
    g.numSequences = 1;
    g.radii = {100000.0f, 999999.0f};
    g.sequences = {QList<TGridPoint>(12, TGridPoint{1, 1})};
    GridData back;
    // 999999 needs six characters, one more than its field, and must still read back as the same
    // value.
    ASSERT_TRUE(ParseGridFile(FormatGridFile(g), "w.grd", back).ok());
    EXPECT_EQ(back.radii, g.radii);
}

TEST(GridFileWriter, FailureSaysSo) {
    MessageBox::clearHistory();
    GridData g;
    // A folder that does not exist makes the write return false and show the message below.
    EXPECT_FALSE(WriteGridFile("/nonexistent-folder/NewGrid.grd", g));
    EXPECT_EQ(MessageBox::lastText(), QStringLiteral("Cannot write grid file"));
}

TEST(ShippedGrids, AreGoodAndMixed) {
    for (const char* name : {"32@8x4.grd", "40@8x5.grd"}) {
        const QByteArray text = zeltran::test::readFile(zeltran::test::dataDir() + "/" + name);
        GridData g;
        ASSERT_TRUE(ParseGridFile(text, name, g).ok()) << name;
        // Each shipped sequence is as long as the wheel has nodes.
        EXPECT_EQ(g.pointsPerSeq, g.numSpokes * g.numRings) << name;
        EXPECT_GE(g.numSequences, 2) << name;
        for (const auto& seq : g.sequences) {
            QSet<QPair<int, int>> seen;
            for (int k = 0; k < seq.size(); ++k) {
                seen.insert({seq[k].Spoke, seq[k].Ring});
                // Consecutive points must differ in both spoke and ring.
                if (k > 0) {
                    EXPECT_NE(seq[k].Spoke, seq[k - 1].Spoke) << name;
                    EXPECT_NE(seq[k].Ring, seq[k - 1].Ring) << name;
                }
            }
            // Since the sequence is exactly as long as the node count, a set of this size means no
            // node repeats.
            EXPECT_EQ(seen.size(), g.pointsPerSeq) << name << ": every node once";
        }
    }
}
