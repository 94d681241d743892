#pragma once
// A session with the shipped grid and stimuli, an in-memory screen and an
// examiner that follows a script, for running whole protocols in tests.

#include "Examiner.h"
#include "GridFile.h"
#include "InMemoryScreen.h"
#include "MessageBox.h"
#include "Session.h"
#include "SessionFile.h"
#include "SharedRoutines.h"
#include "TestUtil.h"
#include "TrialEngine.h"

#include <gtest/gtest.h>

#include <QDir>

#include <deque>

namespace zeltran::test {

// What the scripted examiner types after a stimulus.
enum class Say { Right, Wrong, Nothing, Key };

struct Step {
    Say say = Say::Right;
    KeyPress key{};
    static Step right() { return {Say::Right, {}}; }
    static Step wrong() { return {Say::Wrong, {}}; }
    static Step nothing() { return {Say::Nothing, {}}; }
    static Step press(uint16_t key, uint8_t shift = 0) { return {Say::Key, {key, shift}}; }
};

// Follows a script of key presses; once it runs out it answers every
// stimulus right and starts every phase with Enter. Node picks come from
// their own queue (none: the map is closed without a pick).
class ScriptedExaminer : public Examiner {
public:
    std::deque<Step> script;
    std::deque<TGridPoint> picks;
    std::deque<WordReply> words;
    std::deque<KeyPress> wordClosing; // closing key used when words runs out
    QList<ShownStimulus> stimuli;
    QList<std::pair<int, bool>> maps; // phase, pick enabled
    QList<int> tables;
    QStringList help;
    int beeps = 0;
    int keysAsked = 0;
    QList<bool> pausedWhenAsked;

    KeyPress waitKey(bool paused) override {
        ++keysAsked;
        pausedWhenAsked.append(paused);
        if (script.empty())
            return stimuli.isEmpty() || m_answered ? KeyPress{vk::Return, 0}
                                                   : answer(Step::right());
        const Step step = script.front();
        script.pop_front();
        return answer(step);
    }
    WordReply waitWord(int) override {
        m_answered = true;
        if (!words.empty()) {
            WordReply w = words.front();
            words.pop_front();
            return w;
        }
        WordReply w;
        w.closing = {vk::Return, 0};
        w.word = stimuli.isEmpty() ? QString() : stimuli.last().text.toLower();
        return w;
    }
    void showResultsMap(MapState& map, bool pick, std::optional<float>) override {
        maps.append({map.CurrentPhase, pick});
        if (pick && !picks.empty()) {
            map.SelectedPoint = picks.front();
            picks.pop_front();
        }
    }
    void openResultsTable(MapState& map) override { tables.append(map.CurrentPhase); }
    void showHelp(const QString& file) override { help.append(file); }
    void beep() override { ++beeps; }
    void stimulusShown(const ShownStimulus& shown) override {
        stimuli.append(shown);
        m_answered = false;
    }

private:
    KeyPress answer(const Step& step) {
        if (step.say == Say::Key)
            return step.key;
        m_answered = true;
        const QString shown = stimuli.isEmpty() ? QStringLiteral("C") : stimuli.last().text;
        switch (step.say) {
        case Say::Right:
            return {uint16_t(shown.front().toUpper().unicode()), 0};
        case Say::Wrong:
            return {uint16_t(shown.front() == QLatin1Char('Z') ? 'C' : 'Z'), 0};
        default:
            return {vk::Space, 0};
        }
    }
    bool m_answered = true;
};

// Loads a shipped grid file and the shipped stimuli into a session.
inline void loadShippedSession(Session& s, const QString& grid = QStringLiteral("32@8x4.grd")) {
    InitStimulusLetters(s);
    ASSERT_TRUE(
        ParseStimuliIni(s, readFile(QDir(dataDir()).filePath(QStringLiteral("Stimuli.ini")))).ok());
    GridData g;
    ASSERT_TRUE(ParseGridFile(readFile(QDir(dataDir()).filePath(grid)), grid, g).ok());
    ApplyGrid(s, g);
    s.MaxEccent = 8;
    s.WheelAngl = 10;
    s.WheelMargin = 2;
    s.WheelDiam = 27; // a calibrated screen, so letter sizes in mm are real
    s.ViewerDist = 76.6f;
    s.Distance = s.ViewerDist;
    s.RandomFovealTrials = true;
    s.FullWords = false;
    s.DelayScale = 0;
    s.rng.seed(7);
}

class EngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        loadShippedSession(s);
        screen = std::make_unique<InMemoryScreen>(s);
        engine = std::make_unique<TrialEngine>(s, *screen, examiner);
        engine->coarseWait = [](double) {};
        engine->timeOfDay = [] { return 0.5; };
        MessageBox::clearHistory();
        MessageBox::clearAnswers();
    }

    // The trials of a phase as (spoke, ring) in trial order.
    QList<TGridPoint> nodes(int phase) const {
        QList<TGridPoint> out;
        for (int t = 1; t <= s.rec.PhaseTrialCount[phase]; ++t)
            out.append(engine->PhasePoints[phase][t]);
        return out;
    }

    Session s;
    ScriptedExaminer examiner;
    std::unique_ptr<InMemoryScreen> screen;
    std::unique_ptr<TrialEngine> engine;
};

} // namespace zeltran::test
