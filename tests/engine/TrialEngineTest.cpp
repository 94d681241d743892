// The trial loop and the protocols, run whole on the in-memory screen with
// a scripted examiner.
#include "EngineFixture.h"

#include "HelpText.h"

#include <cmath>

using namespace zeltran;
using namespace zeltran::test;

namespace {

// Gives the pixel size of ladder step step, counted from 1: the base letter size times
// SizeSteps[step - 1], rounded to the nearest integer. Step 3 uses SizeSteps[2].
int ladderPx(const InMemoryScreen& screen, const Session& s, int step) {
    return int(std::nearbyint(screen.baseLetterPx() * double(s.SizeSteps[step - 1])));
}

} // namespace

// Each seed starts from a fresh record and SizeStep 3. The 36 trials must hold four foveal ones,
// the k-th of them among trials 8k+1..8k+8.
TEST_F(EngineTest, GlobalWithFovealTrialsClimbsTheLadderOncePerQuarter) {
    // Several seeds: the foveal places are random, their quarters are not.
    for (uint32_t seed : {1u, 2u, 3u, 17u, 4242u}) {
        SCOPED_TRACE(seed);
        s.rng.seed(seed);
        ResetTestRecord(s);
        screen->shown.clear();
        s.SizeStep = 3;
        ASSERT_TRUE(engine->RunGlobal());
        ASSERT_EQ(s.rec.PhaseTrialCount[PhaseGlobal], 36);
        ASSERT_EQ(screen->shown.size(), 36);

        QList<int> foveal;
        QList<TGridPoint> others;
        for (int t = 1; t <= 36; ++t) {
            if (engine->PhasePoints[PhaseGlobal][t] == FovealPoint)
                foveal.append(t);
            else
                others.append(engine->PhasePoints[PhaseGlobal][t]);
        }
        // foveal holds trial numbers in rising order, so foveal[k] is the k-th foveal trial. For k
        // = 2 it must lie between 17 and 24.
        ASSERT_EQ(foveal.size(), 4);
        for (int k = 0; k < 4; ++k) {
            EXPECT_GE(foveal[k], 8 * k + 1);
            EXPECT_LE(foveal[k], 8 * k + 8);
            const ShownStimulus& st = screen->shown[foveal[k] - 1];
            // Ladder steps SizeStep, +1, +2, +3, whatever the size adjustment.
            EXPECT_EQ(st.sizePx, ladderPx(*screen, s, 3 + k)) << "foveal trial " << k + 1;
            EXPECT_FLOAT_EQ(s.rec.TrialPos[PhaseGlobal][foveal[k]].Eccentric, 0.0f);
        }
        // The other places hold one whole grid sequence in its order.
        bool isSequence = false;
        // With 4 foveal trials among 36, others has exactly 32 points. They must match one grid
        // sequence point by point, and the loop stops at the first match.
        for (int q = 1; q <= s.NumSequences && !isSequence; ++q) {
            isSequence = true;
            for (int i = 0; i < 32; ++i)
                isSequence = isSequence && others[i] == s.GridPoints[q][i + 1];
        }
        EXPECT_TRUE(isSequence);
        // Grid trials are sized by their eccentricity.
        for (int t = 1; t <= 36; ++t) {
            if (!foveal.contains(t)) {
                // A non-foveal trial's size must equal the screen's letterSize at the place where
                // it was shown.
                EXPECT_EQ(screen->shown[t - 1].sizePx, screen->letterSize(screen->shown[t - 1].at));
            }
        }
    }
}

// With foveal trials off, the 32 sequence points are the whole phase, and none of them is on ring
// 0.
TEST_F(EngineTest, GlobalWithoutFovealTrialsRunsTheSequenceAsItIs) {
    s.RandomFovealTrials = false;
    ASSERT_TRUE(engine->RunGlobal());
    ASSERT_EQ(s.rec.PhaseTrialCount[PhaseGlobal], 32);
    for (int t = 1; t <= 32; ++t)
        EXPECT_NE(engine->PhasePoints[PhaseGlobal][t].Ring, 0);
    EXPECT_EQ(screen->pointerRotations, 0); // no pointer check in the Global phase
}

TEST_F(EngineTest, TheCentreScoresEverySpokesRingZero) {
    ASSERT_TRUE(engine->RunGlobal());
    for (int sp = 1; sp <= s.NumSpokes; ++sp)
        EXPECT_EQ(s.rec.ScoreMap[PhaseGlobal][sp][0], ScoreRight);
    // The last foveal trial decides the centre's score.
    int last = 0;
    for (int t = 1; t <= s.rec.PhaseTrialCount[PhaseGlobal]; ++t)
        if (engine->PhasePoints[PhaseGlobal][t] == FovealPoint)
            last = t;
    ASSERT_GT(last, 0);
    // "/" is the stored answer for nothing reported, and it scores ScoreNone. Changing only this
    // answer and recomputing must move all NumSpokes ring-0 entries.
    s.rec.TrialAnswer[PhaseGlobal][last] = QStringLiteral("/");
    engine->ComputePhaseResults(PhaseGlobal);
    for (int sp = 1; sp <= s.NumSpokes; ++sp)
        EXPECT_EQ(s.rec.ScoreMap[PhaseGlobal][sp][0], ScoreNone);
}

// 60 points run with foveal trials and 61 do not, while 64 run without foveal trials and 65 do
// not. So 60 + 4 foveal trials and 64 plain points both fill a phase.
TEST_F(EngineTest, GlobalRefusesASequenceLongerThanAPhase) {
    const struct {
        int points;
        bool foveal;
        bool runs;
    } cases[] = {{60, true, true},
                 {61, true, false},
                 {64, false, true},
                 {65, false, false},
                 {80, true, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.points);
        ResetTestRecord(s);
        MessageBox::clearHistory();
        screen->shown.clear();
        screen->runsShown = 0;
        s.NumGridPoints = c.points;
        s.NumSequences = 1;
        for (int i = 1; i <= c.points; ++i)
            s.GridPoints[1][i] = {1 + (i - 1) % 8, 1 + (i - 1) / 8 % 4};
        s.RandomFovealTrials = c.foveal;
        EXPECT_EQ(engine->RunGlobal(), c.runs);
        if (c.runs) {
            EXPECT_EQ(s.rec.PhaseTrialCount[PhaseGlobal], c.points + (c.foveal ? 4 : 0));
            EXPECT_TRUE(MessageBox::texts().isEmpty());
        } else {
            EXPECT_EQ(s.rec.PhaseTrialCount[PhaseGlobal], 0);
            EXPECT_EQ(screen->runsShown, 0);
            EXPECT_TRUE(screen->shown.isEmpty());
            ASSERT_EQ(MessageBox::texts().size(), 1);
            EXPECT_TRUE(MessageBox::lastText().contains(QString::number(c.points)));
        }
    }
    // The sequence of the protocol buttons ends with the refusal: no map.
    examiner.maps.clear();
    // After the loop the 80-point case is still in place, so ProtocolAll4 meets the refusal in its
    // Global phase.
    engine->ProtocolAll4();
    EXPECT_TRUE(examiner.maps.isEmpty());
}

// Spokes wrap around, so spoke 1's lower neighbour is 8 and spoke 8's upper neighbour is 1. For a
// ring-1 centre the three inner neighbours fold into one trial at ring 0, {8, 0}, which gives
// seven trials instead of nine.
TEST_F(EngineTest, LocalShowsTheCentreAndItsNeighboursInOrder) {
    const struct {
        TGridPoint centre;
        QList<TGridPoint> expected;
    } cases[] = {
        // Ring 1: seven trials, the last at the fixation point.
        {{1, 1}, {{8, 2}, {1, 1}, {8, 1}, {2, 2}, {2, 1}, {1, 2}, {8, 0}}},
        // Ring 2 and beyond: nine, spokes wrapping past 8.
        {{1, 2}, {{8, 3}, {1, 2}, {8, 2}, {2, 3}, {2, 2}, {1, 3}, {8, 1}, {2, 1}, {1, 1}}},
        {{8, 3}, {{7, 4}, {8, 3}, {7, 3}, {1, 4}, {1, 3}, {8, 4}, {7, 2}, {1, 2}, {8, 2}}},
    };
    for (const auto& c : cases) {
        s.rec.LocalCentre = c.centre;
        engine->RunLocal();
        EXPECT_EQ(nodes(PhaseLocal), c.expected);
        // Each run also puts the answer line in the upper-left label.
        EXPECT_EQ(screen->UpLeft.isEmpty(), false);
    }
    // Ring 0 of the seventh trial lies at the centre.
    s.rec.LocalCentre = {1, 1};
    engine->RunLocal();
    EXPECT_FLOAT_EQ(s.rec.TrialPos[PhaseLocal][7].Eccentric, 0.0f);
}

TEST_F(EngineTest, LocalNeedsAPickedCentre) {
    // A centre with no position, ring 0 or spoke 0 is rejected: no trial is recorded and no run is
    // opened.
    for (TGridPoint c : {NoPoint, TGridPoint{3, 0}, TGridPoint{0, 2}}) {
        s.rec.LocalCentre = c;
        engine->RunLocal();
        EXPECT_EQ(s.rec.PhaseTrialCount[PhaseLocal], 0);
        EXPECT_EQ(screen->runsShown, 0);
    }
}

TEST_F(EngineTest, ThresholdClimbsTheLadderUntilALetterIsRead) {
    const struct {
        QList<Step> answers;
        int trials;
        float sizeAdjust;
    } cases[] = {
        {{Step::wrong(), Step::nothing(), Step::right()}, 3, 1.6f},
        {{Step::right()}, 1, 1.0f},
        {QList<Step>(12, Step::nothing()), 12, 12.5f},
    };
    for (const auto& c : cases) {
        ResetTestRecord(s);
        screen->shown.clear();
        s.SizeAdjust = 2.5f;
        engine->Map.SelectedPoint = {3, 2};
        // The examiner first presses Return at the start prompt, then gives the case's answers.
        // Twelve non-answers record twelve trials, and one right answer ends the phase after its
        // first trial.
        examiner.script.assign(1, Step::press(vk::Return));
        for (const Step& st : c.answers)
            examiner.script.push_back(st);
        engine->RunThreshold();
        EXPECT_EQ(s.rec.PhaseTrialCount[PhaseThreshold], c.trials);
        // SizeAdjust starts at 2.5 each time and ends at a value that depends on how many trials
        // ran.
        EXPECT_FLOAT_EQ(s.SizeAdjust, c.sizeAdjust);
        ASSERT_EQ(screen->shown.size(), c.trials);
        // Each trial one ladder step larger, at the picked node.
        for (int t = 1; t <= c.trials; ++t) {
            EXPECT_EQ(engine->PhasePoints[PhaseThreshold][t], (TGridPoint{3, 2}));
            // Expected size: the stimulus's distance from the wheel centre divided by 30, plus the
            // ladder size of step t, rounded, with 1 pixel allowed either way. SizeAdjust does not
            // enter it.
            const double expected =
                std::nearbyint(std::hypot(screen->shown[t - 1].at.x() - screen->geometry().CX,
                                          screen->shown[t - 1].at.y() - screen->geometry().CY) /
                                   30 +
                               screen->baseLetterPx() * double(s.SizeSteps[t - 1]));
            EXPECT_NEAR(screen->shown[t - 1].sizePx, expected, 1) << t;
        }
    }
}

TEST_F(EngineTest, ThresholdButtonRefusesTheBottomOfTheLadder) {
    // At SizeAdjust 1.0 the Threshold button shows only BestSizeMessage. It opens no map and
    // records no trial.
    s.SizeAdjust = 1.0f;
    engine->ProtocolThreshold();
    EXPECT_EQ(MessageBox::texts(), QStringList{QString::fromLatin1(BestSizeMessage)});
    EXPECT_TRUE(examiner.maps.isEmpty());
    EXPECT_EQ(s.rec.PhaseTrialCount[PhaseThreshold], 0);
}

// A finished Local run is kept. Then Esc, and after it Alt+F4, at the start prompt of a rerun at
// another centre must set Escaped and close the screen, while the nine trials, the shown count and
// the stored texts stay as they were.
TEST_F(EngineTest, EscAtTheStartPromptKeepsTheEarlierRun) {
    s.rec.LocalCentre = {2, 2};
    engine->RunLocal();
    ASSERT_EQ(s.rec.PhaseTrialCount[PhaseLocal], 9);
    QStringList before;
    for (int t = 1; t <= 9; ++t)
        before << s.rec.TrialShown[PhaseLocal][t] + s.rec.TrialAnswer[PhaseLocal][t];
    const int shownBefore = int(screen->shown.size());

    for (KeyPress abort : {KeyPress{vk::Escape, 0}, KeyPress{vk::F4, ShiftBit::Alt}}) {
        s.rec.LocalCentre = {5, 3};
        examiner.script.assign(1, Step::press(abort.key, abort.shift));
        engine->RunLocal();
        EXPECT_TRUE(s.Escaped);
        EXPECT_EQ(s.rec.PhaseTrialCount[PhaseLocal], 9);
        EXPECT_EQ(screen->shown.size(), shownBefore);
        QStringList after;
        for (int t = 1; t <= 9; ++t)
            after << s.rec.TrialShown[PhaseLocal][t] + s.rec.TrialAnswer[PhaseLocal][t];
        EXPECT_EQ(after, before);
        EXPECT_FALSE(screen->isOpen);
    }
    // F4 with more than Alt held is no abort: it starts the phase.
    examiner.script.assign(1, Step::press(vk::F4, ShiftBit::Alt | ShiftBit::Shift));
    engine->RunLocal();
    EXPECT_FALSE(s.Escaped);
}

// A rerun stopped at its first answer keeps the earlier run whole: its first
// trial is not left with the new stimulus and place beside the old answer.
TEST_F(EngineTest, EscAtTheFirstAnswerOfARerunKeepsTheEarlierRunWhole) {
    s.rec.LocalCentre = {2, 2};
    engine->RunLocal();
    ASSERT_EQ(s.rec.PhaseTrialCount[PhaseLocal], 9);
    const QString shown = s.rec.TrialShown[PhaseLocal][1];
    const double size = s.rec.TrialLetSize[PhaseLocal][1];
    const TrialPosition pos = s.rec.TrialPos[PhaseLocal][1];

    s.rec.LocalCentre = {5, 3};
    examiner.script = {Step::press(vk::Return), Step::press(vk::Escape)};
    engine->RunLocal();
    ASSERT_TRUE(s.Escaped);
    // The shown count goes from 9 to 10 while the record still holds the first run.
    ASSERT_EQ(screen->shown.size(), 10); // the rerun's first stimulus was shown
    EXPECT_EQ(s.rec.PhaseTrialCount[PhaseLocal], 9);
    EXPECT_EQ(s.rec.TrialShown[PhaseLocal][1], shown);
    EXPECT_DOUBLE_EQ(s.rec.TrialLetSize[PhaseLocal][1], size);
    EXPECT_FLOAT_EQ(s.rec.TrialPos[PhaseLocal][1].Direction, pos.Direction);
    EXPECT_FLOAT_EQ(s.rec.TrialPos[PhaseLocal][1].Eccentric, pos.Eccentric);
    // Trial 1's score and the map entry at the old centre {2,2} still show the first run's result.
    EXPECT_EQ(s.rec.TrialScore[PhaseLocal][1], ScoreRight);
    EXPECT_EQ(s.rec.ScoreMap[PhaseLocal][2][2], ScoreRight);
}

TEST_F(EngineTest, EscDuringAnswerEntryKeepsTheStimulusButNotTheCount) {
    s.rec.LocalCentre = {2, 2};
    // An answer left in trial 3's slot from before. After Esc it must still be there, while the
    // stimulus fields beside it are overwritten.
    s.rec.TrialAnswer[PhaseLocal][3] = QStringLiteral("Q");
    examiner.script = {Step::press(vk::Return), Step::right(), Step::right(),
                       Step::press(vk::Escape)};
    engine->RunLocal();
    EXPECT_TRUE(s.Escaped);
    EXPECT_EQ(s.rec.PhaseTrialCount[PhaseLocal], 2);
    ASSERT_EQ(screen->shown.size(), 3);
    EXPECT_EQ(s.rec.TrialShown[PhaseLocal][3], screen->shown[2].text);
    EXPECT_DOUBLE_EQ(s.rec.TrialLetSize[PhaseLocal][3], screen->shown[2].letterSizeMM);
    EXPECT_GT(s.rec.TrialLetSize[PhaseLocal][3], 0);
    EXPECT_EQ(s.rec.TrialAnswer[PhaseLocal][3], QStringLiteral("Q"));
    // The answer line has the two answers and the slot of the escaped trial.
    EXPECT_EQ(engine->AnswerLen(), 3);
    // The two answered trials are scored and mapped.
    EXPECT_EQ(s.rec.ScoreMap[PhaseLocal][1][3], ScoreRight);
    EXPECT_EQ(s.rec.ScoreMap[PhaseLocal][2][2], ScoreRight);
    // With centre {2,2}, trials 1, 2 and 3 fall on {1,3}, {2,2} and {1,2}, following the pattern
    // of the Local cases above. The escaped third trial leaves its node's map entry at 0.
    EXPECT_EQ(s.rec.ScoreMap[PhaseLocal][1][2], 0);
}

TEST_F(EngineTest, PauseAndEditChangesAnAnswerTwoTrialsBack) {
    s.rec.LocalCentre = {2, 2};
    // Traced: Return starts, two right answers, then at trial 3 a Pause, two Lefts to trial 1's
    // slot, "X" replacing it, two Rights back to the newest slot, a right answer for trial 3, and
    // a Pause to resume.
    examiner.script = {Step::press(vk::Return), Step::right(), Step::right(),
                       // trial 3: pause, two back, retype, forward, answer the newest, resume
                       Step::press(vk::Pause), Step::press(vk::Left), Step::press(vk::Left),
                       Step::press('X'), Step::press(vk::Right), Step::press(vk::Right),
                       Step::right(), Step::press(vk::Pause)};
    engine->RunLocal();
    ASSERT_EQ(s.rec.PhaseTrialCount[PhaseLocal], 9);
    EXPECT_EQ(s.rec.TrialAnswer[PhaseLocal][1], QStringLiteral("X"));
    EXPECT_EQ(s.rec.TrialAnswer[PhaseLocal][2], s.rec.TrialShown[PhaseLocal][2]);
    EXPECT_EQ(s.rec.TrialAnswer[PhaseLocal][3], s.rec.TrialShown[PhaseLocal][3]);
    EXPECT_EQ(s.rec.TrialScore[PhaseLocal][1], ScoreWrong); // scored at the end of the phase
    EXPECT_EQ(engine->AnswerLine.left(3), QStringLiteral("X") + s.rec.TrialShown[PhaseLocal][2] +
                                              s.rec.TrialShown[PhaseLocal][3]);
    // The prompt was told of the pause, so that it passes the arrows on.
    EXPECT_TRUE(examiner.pausedWhenAsked.contains(true));
    // No key in this script is refused, so there is no beep.
    EXPECT_EQ(examiner.beeps, 0);
    EXPECT_FALSE(engine->Paused);
}

// An answer changed after its trial was scored is scored again, so that the
// map, the table and the data base show what the subject reported: in the
// pause of a Manual answer and in the pause editor between Manual clicks.
TEST_F(EngineTest, EditedManualAnswersAreScoredAgain) {
    using R = TrialEngine::ClickResult;
    // p is the pixel at direction 30, eccentricity 4, used for all three clicks.
    const QPoint p = screen->geometry().PolarToPixel(30, 4);
    // Builds a key press of the first character of trial t's stimulus, which scores right for that
    // trial.
    const auto letterOf = [&](int t) {
        return Step::press(uint16_t(s.rec.TrialShown[PhaseManual][t].front().unicode()));
    };
    examiner.script = {Step::wrong()};
    ASSERT_EQ(engine->ManualTrial(p), R::Answered);
    examiner.script = {Step::nothing()};
    ASSERT_EQ(engine->ManualTrial(p), R::Answered);
    ASSERT_EQ(s.rec.TrialScore[PhaseManual][1], ScoreWrong);
    ASSERT_EQ(s.rec.TrialScore[PhaseManual][2], ScoreNone);

    // Between clicks: trial 2 was seen after all and read right.
    // (The Pause that opens the editor reaches the screen itself.)
    examiner.script = {Step::press(vk::Left), letterOf(2), Step::press(vk::Pause)};
    // ScreenKeyDown returns false for Pause, so the screen stays open. Only Esc returns true.
    EXPECT_FALSE(engine->ScreenKeyDown({vk::Pause, 0}));
    EXPECT_EQ(s.rec.TrialAnswer[PhaseManual][2], s.rec.TrialShown[PhaseManual][2]);
    EXPECT_EQ(s.rec.TrialScore[PhaseManual][2], ScoreRight);

    // While trial 3 is answered: trial 1 was read right, then trial 2 not seen.
    examiner.script = {
        Step::press(vk::Pause), Step::press(vk::Left),  Step::press(vk::Left),  letterOf(1),
        Step::press(vk::Right), Step::press(vk::Space), Step::press(vk::Right), Step::right(),
        Step::press(vk::Pause)};
    ASSERT_EQ(engine->ManualTrial(p), R::Answered);
    ASSERT_EQ(s.rec.PhaseTrialCount[PhaseManual], 3);
    EXPECT_EQ(s.rec.TrialScore[PhaseManual][1], ScoreRight);
    EXPECT_EQ(s.rec.TrialScore[PhaseManual][2], ScoreNone);
    EXPECT_EQ(s.rec.TrialScore[PhaseManual][3], ScoreRight);
    EXPECT_EQ(examiner.beeps, 0);
}

TEST_F(EngineTest, PauseEditStaysWithinTheLastThreeTrials) {
    s.rec.LocalCentre = {2, 2};
    // At trial 5, with four answered, Lefts step 5, 4, 3, 2 and then stop. The two extra Lefts are
    // ignored without a beep, and "7" lands in trial 2. Three Rights return to trial 5's slot, and
    // only the fourth beeps. The nothing step then answers trial 5 with "/".
    examiner.script = {
        Step::press(vk::Return), Step::right(), Step::right(), Step::right(), Step::right(),
        // trial 5: five Lefts reach trial 2 only
        Step::press(vk::Pause), Step::press(vk::Left), Step::press(vk::Left), Step::press(vk::Left),
        Step::press(vk::Left), Step::press(vk::Left), Step::press('7'),
        // four Rights: the fourth beeps at the newest slot
        Step::press(vk::Right), Step::press(vk::Right), Step::press(vk::Right),
        Step::press(vk::Right), Step::nothing(), Step::press(vk::Pause)};
    engine->RunLocal();
    EXPECT_EQ(s.rec.TrialAnswer[PhaseLocal][1], s.rec.TrialShown[PhaseLocal][1]);
    EXPECT_EQ(s.rec.TrialAnswer[PhaseLocal][2], QStringLiteral("7"));
    EXPECT_EQ(s.rec.TrialAnswer[PhaseLocal][5], QStringLiteral("/"));
    EXPECT_EQ(examiner.beeps, 1);

    // Early in a run the cursor stops at trial 1.
    ResetTestRecord(s);
    s.rec.LocalCentre = {2, 2};
    // At trial 2 only one step back is possible, so three Lefts stop at trial 1, where "H"
    // replaces the right answer.
    examiner.script = {Step::press(vk::Return), Step::right(),          Step::press(vk::Pause),
                       Step::press(vk::Left),   Step::press(vk::Left),  Step::press(vk::Left),
                       Step::press('H'),        Step::press(vk::Right), Step::right(),
                       Step::press(vk::Pause)};
    engine->RunLocal();
    EXPECT_EQ(s.rec.TrialAnswer[PhaseLocal][1], QStringLiteral("H"));
    EXPECT_EQ(s.rec.TrialAnswer[PhaseLocal][2], s.rec.TrialShown[PhaseLocal][2]);
}

TEST_F(EngineTest, PauseWaitsForTheNewestAnswer) {
    s.rec.LocalCentre = {2, 2};
    // A fresh engine has no answer yet: Pause beeps. Later, during a pause,
    // Pause beeps until the newest slot is typed.
    examiner.script = {Step::press(vk::Return), Step::press(vk::Pause), Step::right(),
                       Step::press(vk::Pause),  Step::press(vk::Pause), Step::right(),
                       Step::press(vk::Pause)};
    engine->RunLocal();
    // Traced: the Pause at trial 1 beeps, the first Pause at trial 2 starts the pause, the next
    // beeps because trial 2 is still untyped, and the last resumes after the answer. That makes
    // two beeps.
    EXPECT_EQ(examiner.beeps, 2);
    EXPECT_EQ(s.rec.PhaseTrialCount[PhaseLocal], 9);
    EXPECT_EQ(s.rec.TrialAnswer[PhaseLocal][2], s.rec.TrialShown[PhaseLocal][2]);
}

TEST_F(EngineTest, AnswerKeysAndOtherKeys) {
    s.rec.LocalCentre = {2, 2};
    // F1 opens the trial help; Shift, Tab and Insert are not answers.
    // Later in a run too, where the previous answer is still the newest one typed.
    s.rec.TrialAnswer[PhaseLocal][2] = QStringLiteral("Q");
    // Trial 1: F1, Shift, Tab and Insert are not taken, and Space answers "/". Trial 2: F1 again,
    // Ctrl not taken, and "3" answers wrong, replacing the "Q" set above.
    examiner.script = {Step::press(vk::Return),
                       Step::press(vk::F1),
                       Step::press(vk::Shift, ShiftBit::Shift),
                       Step::press(vk::Tab),
                       Step::press(vk::Insert),
                       Step::press(vk::Space),
                       Step::press(vk::F1),
                       Step::press(vk::Control, ShiftBit::Ctrl),
                       Step::press('3')};
    engine->RunLocal();
    EXPECT_EQ(examiner.help, QStringList({QString::fromLatin1(HelpFile::LetterTrial),
                                          QString::fromLatin1(HelpFile::LetterTrial)}));
    EXPECT_EQ(s.rec.TrialAnswer[PhaseLocal][1], QStringLiteral("/"));
    EXPECT_EQ(s.rec.TrialScore[PhaseLocal][1], ScoreNone);
    EXPECT_EQ(s.rec.TrialAnswer[PhaseLocal][2], QStringLiteral("3"));
    EXPECT_EQ(s.rec.TrialScore[PhaseLocal][2], ScoreWrong);
    // Space is stored as "/", so the answer line begins "/3".
    EXPECT_EQ(engine->AnswerLine.left(2), QStringLiteral("/3"));
}

// Only first characters are compared: "CAT" against "COW" is right. An empty answer has no first
// character and scores wrong, while "/" scores ScoreNone.
TEST_F(EngineTest, ScoreComparesFirstCharacters) {
    const struct {
        const char* shown;
        const char* answer;
        uint8_t score;
    } cases[] = {{"C", "C", ScoreRight},
                 {"C", "D", ScoreWrong},
                 {"C", "/", ScoreNone},
                 {"CAT", "COW", ScoreRight},
                 {"CAT", "DOG", ScoreWrong},
                 {"CAT", "", ScoreWrong},
                 {"/", "/", ScoreRight},
                 // Words are compared without regard to case.
                 {"cat", "C", ScoreRight},
                 {"cat", "COW", ScoreRight},
                 {"Cat", "d", ScoreWrong}};
    for (const auto& c : cases) {
        s.rec.TrialShown[PhaseWords][1] = QString::fromLatin1(c.shown);
        s.rec.TrialAnswer[PhaseWords][1] = QString::fromLatin1(c.answer);
        engine->ScoreTrial(PhaseWords, 1);
        EXPECT_EQ(s.rec.TrialScore[PhaseWords][1], c.score) << c.shown << " " << c.answer;
    }
}

// Typed words are trimmed, upper-cased and cut to five characters, so "elephant" becomes "ELEPH".
// Empty or blank input becomes "/". Inner spaces are kept, as in "C O W".
TEST_F(EngineTest, WholeWordAnswersAreTrimmedCutAndMarkedWhenEmpty) {
    s.FullWords = true;
    engine->Map.SelectedPoint = {4, 2};
    const char* typed[] = {"  house  ", "elephant", "", "   ", " c o w"};
    const char* stored[] = {"HOUSE", "ELEPH", "/", "/", "C O W"};
    for (const char* t : typed) {
        WordReply w;
        w.closing = {vk::Return, 0};
        w.word = QString::fromLatin1(t);
        examiner.words.push_back(w);
    }
    engine->RunWords();
    ASSERT_EQ(s.rec.PhaseTrialCount[PhaseWords], 5);
    for (int t = 1; t <= 5; ++t)
        EXPECT_EQ(s.rec.TrialAnswer[PhaseWords][t], QString::fromLatin1(stored[t - 1])) << t;
    // No character per word, one blank slot per word.
    EXPECT_EQ(engine->AnswerLine, QString(6, QLatin1Char(' ')));
    // The stimuli were words, at the picked node.
    for (const ShownStimulus& st : screen->shown)
        EXPECT_GE(st.text.size(), 3);
}

// Alt+F4 closing the second word ends the phase and sets Escaped. The first word stays recorded as
// "COW".
TEST_F(EngineTest, AnAbortedWordEndsThePhase) {
    s.FullWords = true;
    engine->Map.SelectedPoint = {4, 2};
    WordReply ok;
    ok.closing = {vk::Return, 0};
    ok.word = QStringLiteral("cow");
    WordReply abort;
    abort.closing = {vk::F4, ShiftBit::Alt};
    examiner.words = {ok, abort};
    engine->RunWords();
    EXPECT_TRUE(s.Escaped);
    EXPECT_EQ(s.rec.PhaseTrialCount[PhaseWords], 1);
    EXPECT_EQ(s.rec.TrialAnswer[PhaseWords][1], QStringLiteral("COW"));
}

// The label shows the last three answers and the open slot, with "." placed before the character
// at CursorPos. "ABCDE " with cursor 6 gives "CDE. ", cursor 4 gives "C.DE " and cursor 3 gives
// ".CDE ". Paused, the upper right shows PauseEditText on the background colour; otherwise it
// repeats the upper left in LabelGray.
TEST_F(EngineTest, AnswerLineShowsTheLastAnswersAndTheCursor) {
    const struct {
        const char* line;
        int cursor;
        bool paused;
        const char* left;
    } cases[] = {{" ", 1, false, ". "},
                 {"AB ", 3, false, "AB. "},
                 {"ABCDE ", 6, false, "CDE. "},
                 {"ABCDE ", 4, true, "C.DE "},
                 {"ABCDE ", 3, true, ".CDE "}};
    for (const auto& c : cases) {
        engine->AnswerLine = QString::fromLatin1(c.line);
        engine->CursorPos = c.cursor;
        engine->Paused = c.paused;
        engine->ShowAnswerLine();
        EXPECT_EQ(screen->UpLeft, QString::fromLatin1(c.left)) << c.line << " " << c.cursor;
        if (c.paused) {
            EXPECT_EQ(screen->UpRight, QString::fromLatin1(PauseEditText));
            EXPECT_EQ(screen->UpLeftColour, screen->backColor());
        } else {
            EXPECT_EQ(screen->UpRight, screen->UpLeft);
            EXPECT_EQ(screen->UpLeftColour, LabelGray);
        }
    }
}

TEST_F(EngineTest, ManualTrialsFollowTheClicks) {
    const WheelGeometry& g = screen->geometry();
    QList<QPoint> clicks = {g.PolarToPixel(30, 3), g.PolarToPixel(200, 6.5),
                            QPoint(g.CX + g.R - 2, g.CY), g.PolarToPixel(90, 1)};
    QList<TrialEngine::ClickResult> results;
    QStringList statuses;
    // The clicks are fed from modalDriver, which runs while ProtocolManual holds the screen open,
    // and each status line is read right after its click.
    screen->modalDriver = [&] {
        for (QPoint c : clicks) {
            results.append(engine->ManualTrial(c));
            statuses.append(screen->DownLeft);
        }
    };
    engine->ProtocolManual();
    using R = TrialEngine::ClickResult;
    // The click 2 pixels inside the rim is refused with a beep, so four clicks give three trials.
    EXPECT_EQ(results, (QList<R>{R::Answered, R::Answered, R::Refused, R::Answered}));
    EXPECT_EQ(s.rec.PhaseTrialCount[PhaseManual], 3);
    EXPECT_EQ(examiner.beeps, 1); // the click at the rim
    EXPECT_EQ(statuses[0], QStringLiteral("  1 of max  64. Click the mouse"));
    EXPECT_TRUE(
        screen->statusHistory.contains(QStringLiteral("  2 of max  64.  Enter the answer")));
    EXPECT_NEAR(s.rec.TrialPos[PhaseManual][1].Direction, 30, 0.5);
    EXPECT_NEAR(s.rec.TrialPos[PhaseManual][1].Eccentric, 3, 0.05);
    EXPECT_NEAR(s.rec.TrialPos[PhaseManual][2].Direction, 200, 0.5);
    for (int t = 1; t <= 3; ++t)
        EXPECT_EQ(s.rec.TrialScore[PhaseManual][t], ScoreRight);
    // The map of the Manual phase is shown for display afterwards.
    ASSERT_EQ(examiner.maps.size(), 1);
    // The Manual map is shown with the flag false, while the Local button shows the Global map
    // with the flag true when it picks a centre.
    EXPECT_EQ(examiner.maps[0], std::make_pair(int(PhaseManual), false));
    EXPECT_TRUE(s.ManualMode);
    // Closing this phase sets TestNum to newTest because trials exist; the closing test below
    // shows it one lower when there are none.
    EXPECT_EQ(s.TestNum, s.newTest);
}

TEST_F(EngineTest, ManualWordTrialsClearTheFieldAndTakeWholeWords) {
    s.FullWords = true;
    s.ManualMode = true;
    // With whole words on in Manual mode, each trial clears and repaints the field once. The
    // stimulus has at least three characters, and the scripted answer equals it.
    screen->setTargetItem(1);
    EXPECT_EQ(engine->ManualTrial(screen->geometry().PolarToPixel(0, 4)),
              TrialEngine::ClickResult::Answered);
    EXPECT_EQ(screen->fieldClears, 1);
    EXPECT_EQ(screen->fieldRepaints, 1);
    EXPECT_EQ(s.rec.TrialAnswer[PhaseManual][1], s.rec.TrialShown[PhaseManual][1]);
    EXPECT_GE(s.rec.TrialShown[PhaseManual][1].size(), 3);
}

TEST_F(EngineTest, The65thManualTrialIsRefused) {
    // With 64 Manual trials recorded, the next click returns TooMany with the message, shows
    // nothing and leaves the count at 64.
    s.rec.PhaseTrialCount[PhaseManual] = 64;
    const auto r = engine->ManualTrial(screen->geometry().PolarToPixel(45, 4));
    EXPECT_EQ(r, TrialEngine::ClickResult::TooMany);
    EXPECT_EQ(MessageBox::texts(),
              QStringList{QStringLiteral("More than 64 trials.\n\rFirst, save this test")});
    EXPECT_TRUE(screen->shown.isEmpty());
    EXPECT_EQ(s.rec.PhaseTrialCount[PhaseManual], 64);
}

TEST_F(EngineTest, EscDuringAManualAnswerClosesTheScreen) {
    examiner.script = {Step::right(), Step::press(vk::Escape)};
    const QPoint p = screen->geometry().PolarToPixel(10, 5);
    EXPECT_EQ(engine->ManualTrial(p), TrialEngine::ClickResult::Answered);
    // The second click is shown but escaped during its answer, so only trial 1 is counted and
    // cursorCount ends at 0.
    EXPECT_EQ(engine->ManualTrial(p), TrialEngine::ClickResult::Escaped);
    EXPECT_EQ(s.rec.PhaseTrialCount[PhaseManual], 1);
    EXPECT_EQ(screen->cursorCount, 0);
}

TEST_F(EngineTest, TestScreenKeys) {
    // Insert shows the current phase's map; F1 the Manual help; Esc closes.
    engine->Map.CurrentPhase = PhaseManual;
    EXPECT_FALSE(engine->ScreenKeyDown({vk::Insert, 0}));
    EXPECT_EQ(examiner.maps.size(), 1);
    EXPECT_FALSE(engine->ScreenKeyDown({vk::F1, 0}));
    EXPECT_EQ(examiner.help, QStringList{QString::fromLatin1(HelpFile::Manual)});
    EXPECT_TRUE(engine->ScreenKeyDown({vk::Escape, 0}));
    EXPECT_TRUE(s.Escaped);

    // Pause edits earlier Manual answers, but never the open newest slot.
    s.Escaped = false;
    // "CD " with cursor 3 stands for two answered Manual trials and the open slot. "K" at that
    // slot is not taken, two Lefts reach trial 1, and "N" replaces "C". The line becomes "ND " and
    // the cursor is back at 3.
    engine->AnswerLine = QStringLiteral("CD ");
    engine->CursorPos = 3;
    s.rec.TrialAnswer[PhaseManual][1] = QStringLiteral("C");
    examiner.script = {Step::press('K'), Step::press(vk::Left), Step::press(vk::Left),
                       Step::press('N'), Step::press(vk::Pause)};
    EXPECT_FALSE(engine->ScreenKeyDown({vk::Pause, 0}));
    EXPECT_EQ(s.rec.TrialAnswer[PhaseManual][1], QStringLiteral("N"));
    EXPECT_EQ(engine->AnswerLine, QStringLiteral("ND "));
    EXPECT_EQ(engine->CursorPos, 3);
    EXPECT_FALSE(engine->Paused);

    // With whole words on, Pause is ignored.
    s.FullWords = true;
    // keysAsked stays unchanged, so Pause asked the examiner for no key at all.
    const int asked = examiner.keysAsked;
    EXPECT_FALSE(engine->ScreenKeyDown({vk::Pause, 0}));
    EXPECT_EQ(examiner.keysAsked, asked);
}

TEST_F(EngineTest, ClosingSetsTheTestNumberAndDuration) {
    // Times are fractions of a day, so 200 / 86400 is 200 seconds. With no trials TestNum becomes
    // newTest - 1 (39), and with a trial it becomes newTest (40).
    s.newTest = 40;
    s.TestStartTime = 0.25;
    engine->timeOfDay = [] { return 0.25 + 200.0 / 86400; };
    engine->RunClosed();
    EXPECT_EQ(s.TestNum, 39);
    EXPECT_NEAR(s.TestDuration * 86400, 200, 1e-6);
    s.rec.PhaseTrialCount[PhaseLocal] = 1;
    // A test that ran over midnight.
    s.TestStartTime = 1.0 - 60.0 / 86400;
    engine->timeOfDay = [] { return 30.0 / 86400; };
    engine->RunClosed();
    EXPECT_EQ(s.TestNum, 40);
    EXPECT_NEAR(s.TestDuration * 86400, 90, 1e-6);
}

// No trials: true, with no question asked. Trials and Yes: storeTest is called once. Trials and
// No: nothing is stored, and the record is reset to no trials with LocalCentre back at NoPoint.
TEST_F(EngineTest, SaveOrDiscardAsksOnlyWithTrials) {
    int stored = 0;
    engine->storeTest = [&] {
        ++stored;
        ResetTestRecord(s);
    };
    EXPECT_TRUE(engine->SaveOrDiscard());
    EXPECT_TRUE(MessageBox::texts().isEmpty());

    s.rec.PhaseTrialCount[PhaseGlobal] = 3;
    MessageBox::setNextAnswer(MessageBox::Answer::Yes);
    EXPECT_TRUE(engine->SaveOrDiscard());
    EXPECT_EQ(stored, 1);
    EXPECT_EQ(MessageBox::texts(), QStringList{QString::fromLatin1(SaveQuestion)});

    s.rec.PhaseTrialCount[PhaseGlobal] = 3;
    s.rec.LocalCentre = {2, 2};
    MessageBox::setNextAnswer(MessageBox::Answer::No);
    EXPECT_TRUE(engine->SaveOrDiscard());
    EXPECT_EQ(stored, 1);
    EXPECT_FALSE(AnyTrials(s));
    EXPECT_EQ(s.rec.LocalCentre, NoPoint);
}

TEST_F(EngineTest, ATestThatCouldNotBeStoredIsNotOverwritten) {
    // The store fails and keeps the record, as the data base does.
    engine->storeTest = [] {};
    engine->ProtocolGlobal();
    const QString first = s.rec.TrialShown[PhaseGlobal][1] + s.rec.TrialShown[PhaseGlobal][2];
    const int shown = int(screen->shown.size());
    MessageBox::setNextAnswer(MessageBox::Answer::Yes);
    engine->ProtocolGlobal();
    EXPECT_EQ(screen->shown.size(), shown);
    EXPECT_EQ(s.rec.TrialShown[PhaseGlobal][1] + s.rec.TrialShown[PhaseGlobal][2], first);
    EXPECT_EQ(s.rec.PhaseTrialCount[PhaseGlobal], 36);
    MessageBox::setNextAnswer(MessageBox::Answer::Yes);
    engine->ProtocolAll4();
    EXPECT_EQ(screen->shown.size(), shown);
    s.rec.PhaseTrialCount[PhaseManual] = 2;
    MessageBox::setNextAnswer(MessageBox::Answer::Yes);
    engine->ProtocolManual();
    EXPECT_EQ(screen->runsShown, 1);
}

TEST_F(EngineTest, GlobalButtonAsksBeforeOverwritingAndOnlyDisplaysTheMap) {
    int stored = 0;
    engine->storeTest = [&] { ++stored; };
    // The first press, with no trials, asks nothing. It shows the Global map with the flag false
    // and leaves LocalCentre at NoPoint and ManualMode off.
    engine->ProtocolGlobal();
    EXPECT_TRUE(MessageBox::texts().isEmpty());
    ASSERT_EQ(examiner.maps.size(), 1);
    EXPECT_EQ(examiner.maps[0], std::make_pair(int(PhaseGlobal), false));
    EXPECT_EQ(s.rec.LocalCentre, NoPoint);
    EXPECT_FALSE(s.ManualMode);

    // The second press, with 36 trials, asks SaveQuestion. After No, nothing is stored and the
    // count is 36.
    MessageBox::setNextAnswer(MessageBox::Answer::No);
    engine->ProtocolGlobal();
    EXPECT_EQ(MessageBox::texts(), QStringList{QString::fromLatin1(SaveQuestion)});
    EXPECT_EQ(stored, 0);
    EXPECT_EQ(s.rec.PhaseTrialCount[PhaseGlobal], 36);
}

TEST_F(EngineTest, LocalButtonPicksOnTheGlobalMapThenShowsTheLocalMap) {
    engine->ProtocolGlobal();
    examiner.maps.clear();
    // {3,2} is picked on the Global map, then Local runs its nine trials with the centre as trial
    // 2. ThreshCentre stays at NoPoint.
    examiner.picks = {{3, 2}};
    engine->ProtocolLocal();
    ASSERT_EQ(examiner.maps.size(), 2);
    EXPECT_EQ(examiner.maps[0], std::make_pair(int(PhaseGlobal), true));
    EXPECT_EQ(examiner.maps[1], std::make_pair(int(PhaseLocal), false));
    EXPECT_EQ(s.rec.LocalCentre, (TGridPoint{3, 2}));
    EXPECT_EQ(s.rec.PhaseTrialCount[PhaseLocal], 9);
    EXPECT_EQ(s.rec.ThreshCentre, NoPoint);
    EXPECT_EQ(engine->PhasePoints[PhaseLocal][2], (TGridPoint{3, 2}));
}

TEST_F(EngineTest, AllFourPhasesRunInTurnWithEveryMapAndTable) {
    s.SizeAdjust = 2.5f;
    // The picks are used in order: {3,2} becomes the Local centre and {4,2} the node of the
    // Threshold and Words phases.
    examiner.picks = {{3, 2}, {4, 2}};
    int repaints = 0;
    engine->onRepaint = [&] { ++repaints; };
    engine->ProtocolAll4();
    EXPECT_EQ(s.rec.PhaseTrialCount[PhaseGlobal], 36);
    EXPECT_EQ(s.rec.PhaseTrialCount[PhaseLocal], 9);
    // A right answer at once gives one Threshold trial and brings SizeAdjust from 2.5 to 1.0.
    EXPECT_EQ(s.rec.PhaseTrialCount[PhaseThreshold], 1); // read at once
    EXPECT_FLOAT_EQ(s.SizeAdjust, 1.0f);
    EXPECT_EQ(s.rec.PhaseTrialCount[PhaseWords], 5);
    EXPECT_EQ(s.rec.ThreshCentre, (TGridPoint{4, 2}));
    const QList<std::pair<int, bool>> maps = {{PhaseGlobal, true}, {PhaseLocal, true}};
    EXPECT_EQ(examiner.maps, maps);
    EXPECT_EQ(examiner.tables, (QList<int>{PhaseThreshold, PhaseWords}));
    for (int t = 1; t <= 5; ++t)
        EXPECT_EQ(engine->PhasePoints[PhaseWords][t], (TGridPoint{4, 2}));
    EXPECT_GE(repaints, 3);
    // Each of the four phases opens and closes its own run.
    EXPECT_EQ(screen->runsShown, 4);
    EXPECT_EQ(screen->runsClosed, 4);
}

TEST_F(EngineTest, AllFourPhasesStopAtEsc) {
    s.SizeAdjust = 2.5f;
    examiner.picks = {{3, 2}};
    // Esc in the fourth trial of the Local phase.
    examiner.script.assign(1 + 36 + 1 + 3, Step::right());
    examiner.script[0] = Step::press(vk::Return);
    examiner.script[37] = Step::press(vk::Return);
    examiner.script.push_back(Step::press(vk::Escape));
    engine->ProtocolAll4();
    EXPECT_EQ(s.rec.PhaseTrialCount[PhaseGlobal], 36);
    EXPECT_EQ(s.rec.PhaseTrialCount[PhaseLocal], 3);
    EXPECT_EQ(s.rec.PhaseTrialCount[PhaseThreshold], 0);
    EXPECT_EQ(s.rec.PhaseTrialCount[PhaseWords], 0);
    // Only the Global pick map was shown before the Esc. The Local map and both tables never come.
    EXPECT_EQ(examiner.maps.size(), 1);
    EXPECT_TRUE(examiner.tables.isEmpty());
}
