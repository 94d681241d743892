// The blind word prompt: typed words land upper-cased and cut to five
// characters in the test record; Esc and Alt+F4 leave the record alone.
#include "TModalWord.h"
#include "MessageBox.h"
#include "PromptDriver.h"
#include "THelpForm.h"
#include "TestUtil.h"

#include <QLineEdit>
#include <QTemporaryDir>
#include <QTextEdit>

using namespace zeltran;
using namespace zeltran::test;

namespace {

// Turns text into key presses: upper-case letters become their letter key with Shift, lower-case
// letters the bare key, digits the digit key, and anything else is dropped, so "MiXed7" gives
// M+Shift, I, X+Shift, E, D, 7. The offsets work because Qt's letter and digit key codes run in
// the same order as their characters.
QList<KeyStep> typed(const QString& text) {
    QList<KeyStep> steps;
    for (const QChar c : text) {
        if (c.isUpper())
            steps.append(KeyStep{Qt::Key_A + (c.unicode() - 'A'), Qt::ShiftModifier});
        else if (c.isLower())
            steps.append(KeyStep{Qt::Key_A + (c.unicode() - 'a')});
        else if (c.isDigit())
            steps.append(KeyStep{Qt::Key_0 + (c.unicode() - '0')});
    }
    return steps;
}

// Builds one word prompt on the base fixture's session and forms and registers it in
// forms.ModalWord, with the session's work folder pointing at a temporary folder so that help
// files a test writes there are found.
struct ModalWordFixture : TestScreenFixture {
    QTemporaryDir workDir;
    std::unique_ptr<TModalWord> prompt;
    void SetUp() override {
        TestScreenFixture::SetUp();
        session.WorkDir = workDir.path();
        prompt = std::make_unique<TModalWord>(session, forms);
        forms.ModalWord = prompt.get();
        prompt->OneWord->clear(); // as the test screen does before a run
        // Each test starts with an empty message history, so checks on MessageBox::texts() see
        // only the messages of that test.
        MessageBox::clearHistory();
    }
    void TearDown() override {
        // The prompt is destroyed before the base fixture's own teardown runs.
        prompt.reset();
        TestScreenFixture::TearDown();
    }
    // Runs the prompt modally over the test screen window, feeding it the steps in order, and
    // returns the prompt's result; every test here expects 2.
    int run(const QList<KeyStep>& steps) { return runPrompt(*prompt, screenWindow(), steps); }
};

} // namespace

// Each case is typed and then ended with Return, and the trial number rises with each case, so the
// six cases write slots 1 to 6 of PhaseWords and can't overwrite one another.
TEST_F(ModalWordFixture, EnterStoresTheFirstFiveCharactersUpperCased) {
    struct Case {
        QList<KeyStep> keys;
        QString stored;
    };
    // The stored value is upper-cased and then cut: "letters" keeps LETTE, "MiXed7" becomes MIXED7
    // and keeps MIXED, and no keys at all store an empty answer. The last case types abx, deletes
    // the x and types c.
    const Case cases[] = {
        {typed("hello"), "HELLO"},
        {typed("letters"), "LETTE"},
        {typed("MiXed7"), "MIXED"},
        {typed("ab"), "AB"},
        {{}, ""},
        {typed("abx") + QList<KeyStep>{{Qt::Key_Backspace}} + typed("c"), "ABC"}, // editing works
    };
    int trial = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored.toStdString());
        prompt->AnswerPhase = PhaseWords;
        session.LoopIndex = trial;
        EXPECT_EQ(run(c.keys + QList<KeyStep>{{Qt::Key_Return}}), 2);
        EXPECT_FALSE(prompt->IsAbortKey());
        EXPECT_EQ(prompt->LastKey, vk::Return);
        EXPECT_EQ(session.rec.TrialAnswer[PhaseWords][trial], c.stored);
        // The field is emptied after storing, so the next case starts from a blank field.
        EXPECT_TRUE(prompt->OneWord->text().isEmpty());
        ++trial;
    }
    // Only the addressed slot was written.
    EXPECT_TRUE(session.rec.TrialAnswer[PhaseWords][trial].isEmpty());
    // After six cases trial is 7, so the check above looks at the first slot past the written
    // ones; this one checks that another phase was not touched.
    EXPECT_TRUE(session.rec.TrialAnswer[PhaseGlobal][1].isEmpty());
}

// Keypad Enter arrives with KeypadModifier and is taken like Return. Trial 64 is the top of the
// 1..64 range, so the last valid slot is written too.
TEST_F(ModalWordFixture, KeypadEnterAndTheLockOutWindowStoreToo) {
    prompt->AnswerPhase = PhaseLocal;
    session.LoopIndex = 64;
    // The word prompt has no lock-out: a word typed at once is kept whole.
    EXPECT_EQ(
        run({{Qt::Key_O, {}, true}, {Qt::Key_K, {}, true}, {Qt::Key_Enter, Qt::KeypadModifier}}),
        2);
    EXPECT_EQ(session.rec.TrialAnswer[PhaseLocal][64], QStringLiteral("OK"));
}

// The order of the steps matters here. Upper-casing "straße" gives "STRASSE", which is seven
// characters, and the cut leaves "STRAS". Cutting to five first ("straß") and then upper-casing
// would give "STRASS".
TEST_F(ModalWordFixture, UpperCasingMayLengthenTheWordBeforeItIsCut) {
    prompt->AnswerPhase = PhaseWords;
    session.LoopIndex = 2;
    // The text is set directly, because typed() has no key step for ß.
    prompt->OneWord->setText(QStringLiteral("stra\u00dfe")); // ß upper-cases to SS
    EXPECT_EQ(run({{Qt::Key_Return}}), 2);
    EXPECT_EQ(session.rec.TrialAnswer[PhaseWords][2], QStringLiteral("STRAS"));
}

TEST_F(ModalWordFixture, AbortLeavesTheRecordAlone) {
    struct Case {
        const char* name;
        QList<KeyStep> keys;
    };
    const Case cases[] = {
        // A keyboard presses Alt first; the word prompt takes it as typing.
        {"Alt+F4", typed("word") + QList<KeyStep>{{Qt::Key_F4, Qt::AltModifier}}},
        {"Esc", typed("word") + QList<KeyStep>{{Qt::Key_Escape}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        prompt->AnswerPhase = PhaseWords;
        session.LoopIndex = 5;
        // The slot is seeded with KEEP, so any write at all, even of an empty string, would show.
        session.rec.TrialAnswer[PhaseWords][5] = QStringLiteral("KEEP");
        EXPECT_EQ(run(c.keys), 2);
        EXPECT_TRUE(prompt->IsAbortKey());
        // The member IsAbortKey and the free IsAbortKey must agree after an abort.
        EXPECT_TRUE(IsAbortKey(*prompt));
        EXPECT_EQ(session.rec.TrialAnswer[PhaseWords][5], QStringLiteral("KEEP"));
        // An abort does not assert that the field is emptied, so it is cleared by hand before the
        // next case.
        prompt->OneWord->clear();
    }
    // Esc is the last case in the table, so it decides LastKey after the loop.
    EXPECT_EQ(prompt->LastKey, vk::Escape);
}

TEST_F(ModalWordFixture, AltF4ReportsF4WithAltAlone) {
    EXPECT_EQ(run({{Qt::Key_F4, Qt::AltModifier}}), 2);
    EXPECT_EQ(prompt->LastKey, vk::F4);
    // LastShift must be Alt alone, which is what marks an abort. The next run adds Ctrl and so
    // does not abort.
    EXPECT_EQ(prompt->LastShift, ShiftBit::Alt);
    // Ctrl+Alt+F4 is typing, not an abort; Enter then stores.
    session.LoopIndex = 1;
    EXPECT_EQ(run(typed("a") + QList<KeyStep>{{Qt::Key_F4, Qt::AltModifier | Qt::ControlModifier},
                                              {Qt::Key_Return}}),
              2);
    EXPECT_FALSE(prompt->IsAbortKey());
    // F4 adds no character, so only the typed "a" is stored, as "A".
    EXPECT_EQ(session.rec.TrialAnswer[prompt->AnswerPhase][1], QStringLiteral("A"));
}

// A slot outside the record (trials 1..64 of five phases) is never written.
TEST_F(ModalWordFixture, ASlotOutsideTheRecordIsNotWritten) {
    struct Case {
        int phase;
        int loopIndex;
    };
    // Trials 0, 65 and -1 lie outside 1..64, and phases 5 and 255 lie beyond the five phases; the
    // uint8_t cast keeps 255 as given.
    const Case cases[] = {{PhaseWords, 0}, {PhaseWords, 65}, {PhaseWords, -1}, {5, 1}, {255, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.phase << "/" << c.loopIndex);
        // The whole record is copied before the run and compared slot by slot afterwards,
        // including trial 0.
        const TestRecord before = session.rec;
        prompt->AnswerPhase = uint8_t(c.phase);
        session.LoopIndex = c.loopIndex;
        EXPECT_EQ(run(typed("abc") + QList<KeyStep>{{Qt::Key_Return}}), 2);
        for (int p = 0; p < NumPhases; ++p)
            for (int t = 0; t <= MaxTrials; ++t)
                EXPECT_EQ(session.rec.TrialAnswer[p][t], before.TrialAnswer[p][t]);
    }
}

TEST_F(ModalWordFixture, F1ShowsTheWordTrialHelpAndTypingGoesOn) {
    writeFile(workDir.path(), QStringLiteral("Help/WTrial.hlp"),
              "Type the word the subject read.\n");
    QString shownText;
    // While the prompt runs modally, this timer checks every 5 ms for a visible help form. The
    // first time it finds one, it reads the text and closes the form with Space, so the run can go
    // on with the next keys. Ticks with no help form up return at once.
    QTimer helper;
    helper.setInterval(5);
    QObject::connect(&helper, &QTimer::timeout, [&] {
        auto* help = qobject_cast<THelpForm*>(QApplication::activeModalWidget());
        if (!help || !help->isVisible())
            return;
        shownText = help->RichEdit1->toPlainText();
        EXPECT_EQ(help->HelpFileName, QStringLiteral("Help/WTrial.hlp"));
        // The help window has the keyboard now: Space closes it.
        QTest::keyClick(help->RichEdit1, Qt::Key_Space);
    });
    helper.start();
    session.LoopIndex = 3;
    prompt->AnswerPhase = PhaseWords;
    // "ca", then F1, then "t" must store CAT, so the text typed before the help window survives
    // it.
    EXPECT_EQ(run(typed("ca") + QList<KeyStep>{{Qt::Key_F1}} + typed("t") +
                  QList<KeyStep>{{Qt::Key_Return}}),
              2);
    EXPECT_EQ(shownText, QStringLiteral("Type the word the subject read.\n"));
    EXPECT_EQ(session.rec.TrialAnswer[PhaseWords][3], QStringLiteral("CAT"));
    // The help file was found, so no message was raised.
    EXPECT_TRUE(MessageBox::texts().isEmpty());
}

TEST_F(ModalWordFixture, F1WithoutAHelpFileSaysSoAndTypingGoesOn) {
    session.LoopIndex = 4;
    prompt->AnswerPhase = PhaseWords;
    EXPECT_EQ(run(typed("do") + QList<KeyStep>{{Qt::Key_F1}} + typed("g") +
                  QList<KeyStep>{{Qt::Key_Return}}),
              2);
    // With no help file, exactly one message is raised, and it names the file it looked for.
    ASSERT_EQ(MessageBox::texts().size(), 1);
    EXPECT_TRUE(MessageBox::texts().first().contains(QStringLiteral("WTrial.hlp")));
    EXPECT_EQ(session.rec.TrialAnswer[PhaseWords][4], QStringLiteral("DOG"));
    // No modal window is left open once the prompt has finished.
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}
