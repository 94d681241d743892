// The simulated subject: its psychometric function, scotomas, guesses, word
// answers and node picks, alone and running whole protocols.
#include "EngineFixture.h"

#include "SimulatedExaminer.h"
#include "SimulatedObserver.h"

#include <QSet>

using namespace zeltran;
using namespace zeltran::test;

// Options are comma-separated key=value pairs, with spaces allowed after commas. A scotoma is
// direction:eccentricity:radius and may be given more than once. Guess is optional and stays empty
// unless given.
TEST(ObserverParams, ParsesKeysAndRefusesBadOnes) {
    ObserverParams p;
    ASSERT_TRUE(
        ParseObserverParams(QStringLiteral("threshold=2.5, slope=0.5,steepness=4,lapse=0,guess=0.2,"
                                           "scotoma=0:4:1.5,scotoma=90:6:1,pause=300"),
                            p)
            .ok());
    EXPECT_DOUBLE_EQ(p.threshold, 2.5);
    EXPECT_DOUBLE_EQ(p.slope, 0.5);
    EXPECT_DOUBLE_EQ(p.steepness, 4);
    EXPECT_DOUBLE_EQ(p.lapse, 0);
    EXPECT_DOUBLE_EQ(p.guess.value_or(-1), 0.2);
    ASSERT_EQ(p.scotomas.size(), 2);
    EXPECT_DOUBLE_EQ(p.scotomas[1].direction, 90);
    EXPECT_DOUBLE_EQ(p.scotomas[1].eccentricity, 6);
    EXPECT_DOUBLE_EQ(p.scotomas[1].radius, 1);
    EXPECT_EQ(p.pauseMs, 300);

    // A second option string adds its scotomas to nothing: it replaces them.
    ASSERT_TRUE(ParseObserverParams(QStringLiteral("scotoma=180:2:0.5"), p).ok());
    EXPECT_EQ(p.scotomas.size(), 1);

    // These are refused: a zero or non-numeric threshold, a negative slope or pause, a lapse above
    // 1, a negative guess, a scotoma short of three numbers or with zero radius, an unknown key, a
    // key without a value and a zero steepness.
    const char* bad[] = {"threshold=0", "threshold=abc", "slope=-1",      "lapse=1.5",
                         "guess=-0.1",  "scotoma=0:4",   "scotoma=0:4:0", "scotoma=a:b:c",
                         "colour=red",  "threshold",     "steepness=0",   "pause=-5"};
    for (const char* b : bad) {
        // Each bad string starts from a copy of the parsed state. The checks below then show that
        // a refused string writes nothing, not even the keys parsed before the bad one.
        ObserverParams q = p;
        const Status st = ParseObserverParams(QString::fromLatin1(b), q);
        EXPECT_FALSE(st.ok()) << b;
        EXPECT_FALSE(st.message().isEmpty()) << b;
        EXPECT_EQ(q.scotomas.size(), 1) << b; // unchanged
        EXPECT_DOUBLE_EQ(q.threshold, 2.5) << b;
    }
}

// With default parameters, the probability at thresholdAt(ecc) is 0.5 within 1e-12, so the
// threshold is the 50 % size at that eccentricity. A size of 0 gives exactly 0.
TEST(SimulatedObserver, ThresholdGrowsWithEccentricity) {
    SimulatedObserver o({}, 1);
    EXPECT_NEAR(o.recognitionProbability(o.thresholdAt(0), 0), 0.5, 1e-12);
    EXPECT_NEAR(o.recognitionProbability(o.thresholdAt(6), 6), 0.5, 1e-12);
    EXPECT_GT(o.thresholdAt(6), o.thresholdAt(2));
    // The same letter is harder to read farther out, easier when larger.
    EXPECT_GT(o.recognitionProbability(10, 2), o.recognitionProbability(10, 6));
    EXPECT_GT(o.recognitionProbability(14, 6), o.recognitionProbability(10, 6));
    EXPECT_EQ(o.recognitionProbability(0, 0), 0);
}

// Letters far below threshold are never read, so right answers come only from guessing within the
// shown range. The rate is 1 / 10 for Sloan and 1 / 4 for E and C, checked to 0.02 over 8000
// trials.
TEST(SimulatedObserver, UnreadLettersAreGuessedAtTheGuessRate) {
    Session s;
    InitStimulusLetters(s);
    const struct {
        int type, first, last;
        double rate;
    } cases[] = {
        {StimSloan, 1, 10, 0.1}, {StimTumblingE, 11, 14, 0.25}, {StimLandoltC, 11, 14, 0.25}};
    for (const auto& c : cases) {
        ObserverParams p;
        p.lapse = 0;
        SimulatedObserver o(p, 5);
        int right = 0;
        QSet<QString> answers;
        const int n = 8000;
        for (int i = 0; i < n; ++i) {
            ShownStimulus st;
            // Cycling i through the range shows every entry, so the later count can expect each
            // one among the answers.
            st.text = s.Stimuli[c.first + i % (c.last - c.first + 1)];
            st.first = c.first;
            st.last = c.last;
            st.stimType = c.type;
            st.sizeArcmin = 0.01; // far below threshold
            st.eccentricity = 4;
            const QString a = o.respond(s, st);
            right += a == st.text;
            answers.insert(a);
        }
        EXPECT_NEAR(double(right) / n, c.rate, 0.02) << c.type;
        // Wrong answers are other entries of the range.
        for (const QString& a : answers) {
            bool inRange = false;
            for (int i = c.first; i <= c.last; ++i)
                inRange = inRange || s.Stimuli[i] == a;
            EXPECT_TRUE(inRange) << qPrintable(a);
        }
        EXPECT_EQ(answers.size(), c.last - c.first + 1);
    }
}

// A word stays a word under a tumbling E or Landolt C test: its first letter
// is guessed as a letter's is, not as one of four directions.
TEST(SimulatedObserver, AWordUnderAnEOrCTestIsGuessedAsAWord) {
    // The word range comes from the shipped session, since InitStimulusLetters alone is not used
    // here.
    Session s;
    loadShippedSession(s);
    for (int type : {StimTumblingE, StimLandoltC}) {
        ObserverParams p;
        p.lapse = 0;
        SimulatedObserver o(p, 11);
        int right = 0;
        const int n = 8000;
        for (int i = 0; i < n; ++i) {
            ShownStimulus st;
            st.text = s.Stimuli[s.WordFirst + i % (s.WordLast - s.WordFirst + 1)];
            st.first = s.WordFirst;
            st.last = s.WordLast;
            st.stimType = type;
            st.word = true;
            st.sizeArcmin = 0.01; // far below threshold
            st.eccentricity = 4;
            right += o.respond(s, st) == st.text;
        }
        EXPECT_NEAR(double(right) / n, 0.1, 0.02) << type;
    }
}

// With lapse and guess both 0, a large word is always read. A tiny word is always answered with
// another word that starts with a different letter.
TEST(SimulatedObserver, WordsFollowTheirFirstLetter) {
    Session s;
    loadShippedSession(s);
    ObserverParams p;
    p.lapse = 0;
    p.guess = 0;
    SimulatedObserver o(p, 3);
    ShownStimulus st;
    st.text = s.Stimuli[s.WordFirst];
    st.first = s.WordFirst;
    st.last = s.WordLast;
    st.eccentricity = 2;
    st.sizeArcmin = 100; // read
    EXPECT_EQ(o.respond(s, st), st.text);
    st.sizeArcmin = 0.01; // not read: another word, with another first letter
    for (int i = 0; i < 50; ++i) {
        const QString a = o.respond(s, st);
        EXPECT_NE(a.front(), st.text.front());
        bool isWord = false;
        for (int k = s.WordFirst; k <= s.WordLast; ++k)
            isWord = isWord || s.Stimuli[k] == a;
        EXPECT_TRUE(isWord) << qPrintable(a);
    }
}

TEST(SimulatedObserver, ScotomaHidesEverythingInsideIt) {
    ObserverParams p;
    p.lapse = 0;
    p.scotomas = {{0, 4, 1.5}, {90, 6, 1}};
    SimulatedObserver o(p, 1);
    const struct {
        double dir, ecc;
        bool hidden;
    } cases[] = {{0, 4, true},  {0, 5.4, true},   {0, 2.4, false}, {10, 4, true},   {30, 4, false},
                 {90, 6, true}, {90, 7.1, false}, {270, 6, false}, {180, 4, false}, {0, 0, false}};
    Session s;
    InitStimulusLetters(s);
    for (const auto& c : cases) {
        EXPECT_EQ(o.inScotoma(c.dir, c.ecc), c.hidden) << c.dir << " " << c.ecc;
        ShownStimulus st;
        st.text = QStringLiteral("K");
        st.first = 1;
        st.last = 10;
        st.direction = float(c.dir);
        st.eccentricity = float(c.ecc);
        st.sizeArcmin = 500;
        // A stimulus inside a scotoma is answered "/" even at 500 arcmin. Outside it, the letter
        // is read.
        EXPECT_EQ(o.respond(s, st), c.hidden ? QStringLiteral("/") : QStringLiteral("K"));
    }
    // The slash maps to the space key, and a word maps to its first letter in upper case.
    EXPECT_EQ(SimulatedObserver::keyFor(QStringLiteral("/")), (KeyPress{vk::Space, 0}));
    EXPECT_EQ(SimulatedObserver::keyFor(QStringLiteral("cat")), (KeyPress{'C', 0}));
}

// The examiner is handed the observer and the engine is handed the examiner, so useObserver always
// rebuilds all three together. The coarse wait is replaced with a no-op so runs do not pause.
class SimulatedRunTest : public EngineTest {
protected:
    void useObserver(const ObserverParams& p, uint32_t seed = 1) {
        observer = std::make_unique<SimulatedObserver>(p, seed);
        simExaminer = std::make_unique<SimulatedExaminer>(s, *observer);
        engine = std::make_unique<TrialEngine>(s, *screen, *simExaminer);
        engine->coarseWait = [](double) {};
    }
    std::unique_ptr<SimulatedObserver> observer;
    std::unique_ptr<SimulatedExaminer> simExaminer;
};

// A low threshold with no lapse means every node outside the 1.6-degree scotoma at 0° and 4
// degrees is read.
TEST_F(SimulatedRunTest, AScotomaAtFourDegreesRightShowsOnTheGlobalMap) {
    ObserverParams p;
    p.threshold = 1;
    p.slope = 0.3;
    p.lapse = 0;
    p.scotomas = {{0, 4, 1.6}};
    useObserver(p);
    ASSERT_TRUE(engine->RunGlobal());
    int inside = 0, outside = 0;
    // Trials are numbered from 1 to PhaseTrialCount. Ring 0 nodes are skipped, leaving the 32
    // off-centre nodes.
    for (int t = 1; t <= s.rec.PhaseTrialCount[PhaseGlobal]; ++t) {
        const TGridPoint n = engine->PhasePoints[PhaseGlobal][t];
        if (n.Ring == 0)
            continue;
        const TrialPosition pos = s.rec.TrialPos[PhaseGlobal][t];
        const uint8_t mapped = s.rec.ScoreMap[PhaseGlobal][n.Spoke][n.Ring];
        // A node inside the scotoma must map as ScoreNone with a "/" answer, and every other node
        // as ScoreRight.
        if (observer->inScotoma(pos.Direction, pos.Eccentric)) {
            ++inside;
            EXPECT_EQ(mapped, ScoreNone) << n.Spoke << "," << n.Ring;
            EXPECT_EQ(s.rec.TrialAnswer[PhaseGlobal][t], QStringLiteral("/"));
        } else {
            ++outside;
            EXPECT_EQ(mapped, ScoreRight) << n.Spoke << "," << n.Ring;
        }
    }
    // Spoke 1 at 3.5 and 5.5 degrees lies inside; the 30 other nodes outside.
    EXPECT_EQ(inside, 2);
    EXPECT_EQ(outside, 30);
    EXPECT_EQ(s.rec.ScoreMap[PhaseGlobal][1][2], ScoreNone);
    EXPECT_EQ(s.rec.ScoreMap[PhaseGlobal][1][3], ScoreNone);

    // The examiner picks a recognised node next to the blind spot.
    engine->PickOnMap = true;
    engine->ChooseLocalCentre();
    const TGridPoint c = s.rec.LocalCentre;
    ASSERT_GT(c.Spoke, 0);
    EXPECT_EQ(s.rec.ScoreMap[PhaseGlobal][c.Spoke][c.Ring], ScoreRight);
    EXPECT_TRUE(c.Spoke == 1 || c.Spoke == 2 || c.Spoke == 8) << c.Spoke << "," << c.Ring;
    EXPECT_LE(std::abs(c.Ring - 2), 2);
}

// Ten seeds of 32 off-centre trials give the 320 total. Reseeding s.rng and resetting the record
// keeps each run independent of the one before it.
TEST_F(SimulatedRunTest, HealthyEyesReadNearlyEveryLetterOutsideTheFovea) {
    int right = 0, total = 0;
    for (uint32_t seed = 1; seed <= 10; ++seed) {
        useObserver({}, seed);
        s.rng.seed(seed);
        ResetTestRecord(s);
        ASSERT_TRUE(engine->RunGlobal());
        for (int t = 1; t <= s.rec.PhaseTrialCount[PhaseGlobal]; ++t) {
            if (engine->PhasePoints[PhaseGlobal][t].Ring == 0)
                continue;
            ++total;
            right += s.rec.TrialScore[PhaseGlobal][t] == ScoreRight;
        }
    }
    EXPECT_EQ(total, 320);
    EXPECT_GE(double(right) / total, 0.95);
}

// Each run reseeds both the session generator and the observer with the same seed and resets the
// record before ProtocolAll4. It then lists phase, trial, shown text and answer for every trial.
TEST_F(SimulatedRunTest, TheSameSeedRunsTheSameTest) {
    auto run = [this](uint32_t seed) {
        s.rng.seed(seed);
        ResetTestRecord(s);
        ObserverParams p;
        p.scotomas = {{135, 5, 2}};
        useObserver(p, seed);
        s.SizeAdjust = 2.5f;
        engine->ProtocolAll4();
        QStringList out;
        for (int ph = 0; ph < NumPhases; ++ph)
            for (int t = 1; t <= s.rec.PhaseTrialCount[ph]; ++t)
                out << QStringLiteral("%1 %2 %3 %4")
                           .arg(ph)
                           .arg(t)
                           .arg(s.rec.TrialShown[ph][t], s.rec.TrialAnswer[ph][t]);
        return out;
    };
    // Seed 9 twice must give identical lists and seed 10 a different one. The size check asks for
    // more than 45 trials across all phases.
    const QStringList a = run(9);
    EXPECT_EQ(run(9), a);
    EXPECT_NE(run(10), a);
    EXPECT_GT(a.size(), 36 + 9);
}
