// Headless runs of whole protocols as the command line prints them.
#include "Simulation.h"

#include "TestUtil.h"

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextStream>

using namespace zeltran;

namespace {

// Holds the simulator's printed output split three ways: header is the first line cut at tabs,
// rows are the tab-cut lines up to the first empty line, and tail is each non-empty line after
// that.
struct Printed {
    QStringList header;
    QList<QStringList> rows;
    QStringList tail;
};

// Runs the simulation into a string and parses it. A failed Status is recorded as a non-fatal
// failure with its message, and parsing still goes ahead on whatever text was written, so a caller
// then sees empty rows instead of a crash. messages is handed to RunSimulation unchanged.
Printed runSimulation(SimulationOptions o, QStringList* messages = nullptr) {
    QString text;
    QTextStream out(&text);
    const Status st = RunSimulation(o, out, messages);
    EXPECT_TRUE(st.ok()) << qPrintable(st.message());
    Printed p;
    const QStringList lines = text.split(QLatin1Char('\n'));
    // inTable starts true, so the lines after the header become rows. The first empty line
    // switches it off for good, and later empty lines are skipped. For example,
    // "h\nr1\nr2\n\nScore: 3\n" gives header h, rows r1 and r2, and tail "Score: 3".
    bool inTable = true;
    for (int i = 0; i < lines.size(); ++i) {
        if (i == 0) {
            p.header = lines[0].split(QLatin1Char('\t'));
        } else if (inTable && lines[i].isEmpty()) {
            inTable = false;
        } else if (inTable) {
            p.rows.append(lines[i].split(QLatin1Char('\t')));
        } else if (!lines[i].isEmpty()) {
            p.tail.append(lines[i]);
        }
    }
    return p;
}

// Collapses runs of equal first columns into one entry each. Rows Global, Global, Local give
// {"Global", "Local"}. A phase that came back after another would be listed twice, so interleaved
// phases fail the comparison.
QStringList phasesOf(const Printed& p) {
    QStringList phases;
    for (const QStringList& r : p.rows)
        if (phases.isEmpty() || phases.last() != r[0])
            phases.append(r[0]);
    return phases;
}

} // namespace

// Each protocol name must print exactly the listed phase blocks in that order. The "all" case also
// fixes the order across phases.
TEST(Simulation, EveryProtocolPrintsItsPhasesInRecordingOrder) {
    const struct {
        const char* protocol;
        QStringList phases;
    } cases[] = {
        {"manual", {"Manual"}},
        {"global", {"Global"}},
        {"local", {"Global", "Local"}},
        {"threshold", {"Global", "Local", "Threshold"}},
        {"words", {"Global", "Local", "Words"}},
        {"all", {"Manual", "Global", "Local", "Threshold", "Words"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.protocol);
        SimulationOptions o;
        o.workDir = test::dataDir();
        o.protocol = QString::fromLatin1(c.protocol);
        const Printed p = runSimulation(o);
        EXPECT_EQ(p.header, QStringList({"phase", "trial", "eccentricity", "direction", "shown",
                                         "answer", "score", "letter_mm"}));
        EXPECT_EQ(phasesOf(p), c.phases);
        for (const QStringList& r : p.rows) {
            // The row width is asserted first, so r[6] and r[7] are never read from a short row.
            ASSERT_EQ(r.size(), 8);
            // The score column must be the single digit 0, 1 or 2 and nothing more.
            EXPECT_TRUE(QRegularExpression(QStringLiteral("^[012]$")).match(r[6]).hasMatch());
            EXPECT_GT(r[7].toDouble(), 0); // a calibrated (simulated) screen
        }
        // Only protocols with a Global phase end with the two summary lines, "Score: " then
        // "Linear: ". Manual alone prints no tail.
        if (c.phases.contains(QStringLiteral("Global"))) {
            ASSERT_EQ(p.tail.size(), 2);
            EXPECT_TRUE(p.tail[0].startsWith(QStringLiteral("Score: ")));
            EXPECT_TRUE(p.tail[1].startsWith(QStringLiteral("Linear: ")));
        } else {
            EXPECT_TRUE(p.tail.isEmpty());
        }
    }
}

TEST(Simulation, TheObserverAndTheSeedDecideTheRun) {
    SimulationOptions o;
    o.workDir = test::dataDir();
    o.protocol = QStringLiteral("global");
    const Printed healthy = runSimulation(o);
    // A second run with the same options must give the same rows, and a changed seed must give
    // different ones.
    EXPECT_EQ(runSimulation(o).rows, healthy.rows);
    o.seed = 2;
    EXPECT_NE(runSimulation(o).rows, healthy.rows);

    // A scotoma on the right: the nodes inside it are not seen.
    o.observer.scotomas = {{0, 4, 1.6}};
    // The blind run keeps seed 2 with these observer settings. The loop below then expects score
    // "0" on exactly the scotoma's rows and another score on all other rows.
    o.observer.lapse = 0;
    o.observer.threshold = 1;
    const Printed blind = runSimulation(o);
    int unseen = 0;
    for (const QStringList& r : blind.rows) {
        const double dir = r[3].toDouble(), ecc = r[2].toDouble();
        // A row counts as inside when its direction is 0 and its eccentricity is 3.5 or 5.5.
        const bool inside = dir == 0 && (ecc == 3.5 || ecc == 5.5);
        EXPECT_EQ(r[6] == QLatin1String("0"), inside) << qPrintable(r.join(' '));
        // The bool adds as 0 or 1, so unseen counts the inside rows. Exactly two are expected.
        unseen += inside;
    }
    EXPECT_EQ(unseen, 2);
}

// An empty work directory must fail with the Session.ini message and write nothing to the stream.
// A real data directory with an unknown protocol must fail with a message that names that
// protocol.
TEST(Simulation, RefusesWhatItCannotRun) {
    QTemporaryDir empty;
    SimulationOptions o;
    o.workDir = empty.path();
    QString text;
    QTextStream out(&text);
    Status st = RunSimulation(o, out);
    EXPECT_FALSE(st.ok());
    EXPECT_EQ(st.message(), QStringLiteral("Can not read Session.ini file"));
    EXPECT_TRUE(text.isEmpty());

    o.workDir = test::dataDir();
    o.protocol = QStringLiteral("sideways");
    // The same stream is reused here, and only the returned status is checked.
    st = RunSimulation(o, out);
    EXPECT_FALSE(st.ok());
    EXPECT_TRUE(st.message().contains(QStringLiteral("sideways")));
}

// The test data is copied to a temporary directory, and its grid file is replaced by one with a
// longer sequence.
TEST(Simulation, AGridTooLongForAPhaseIsRefusedWithItsMessage) {
    QTemporaryDir dir;
    ASSERT_TRUE(test::copyDataDir(dir.path()));
    // 62 points a sequence: beyond the 60 a phase holds with foveal trials.
    QByteArray grid = "   8   8   62   1\n   10   20   30   40   50   60   70   80\n";
    // For i from 0 to 61 the first field cycles 1..8 and the second is 1 + i / 8, each five
    // characters wide. So i = 9 gives "    2    2" and i = 61 gives "    6    8".
    for (int i = 0; i < 62; ++i)
        grid += QByteArray::number(1 + i % 8).rightJustified(5) +
                QByteArray::number(1 + i / 8).rightJustified(5) + "\n";
    test::writeFile(dir.path(), QStringLiteral("32@8x4.grd"), grid);
    SimulationOptions o;
    o.workDir = dir.path();
    o.protocol = QStringLiteral("global");
    QStringList messages;
    const Printed p = runSimulation(o, &messages);
    // The status is still expected to be ok, because runSimulation checks it. The refusal shows
    // only as no rows printed and a message naming the 62 points.
    EXPECT_TRUE(p.rows.isEmpty());
    ASSERT_FALSE(messages.isEmpty());
    EXPECT_TRUE(messages.join(' ').contains(QStringLiteral("62 points")));
}
