// The test-mode window running protocols through the real test screen, key
// prompt and results map, with keys and clicks as the window system sends
// them; and the demo, in which the simulated subject answers those prompts.
#include "AppWindows.h"
#include "Forms.h"
#include "MessageBox.h"
#include "ModalDriver.h"
#include "PerfClock.h"
#include "RadioGroup.h"
#include "Session.h"
#include "SessionFile.h"
#include "SharedRoutines.h"
#include "SimulatedObserver.h"
#include "TChoosFrm.h"
#include "TModalKey.h"
#include "TTablForm.h"
#include "TTestForm.h"
#include "TVeriParam.h"
#include "TWheel.h"
#include "TestUtil.h"
#include "TrialEngine.h"
#include "WheelScreen.h"

#include <gtest/gtest.h>

#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace zeltran;
using namespace zeltran::test;

namespace {

// Answers the key prompt: once it is past its lock-out, the key chosen for
// that prompt (numbered from 1) is pressed on the test screen. When the
// prompt is idle and the test screen runs modally, click() may click it.
class Pilot : public QObject {
public:
    Pilot(Forms& forms, std::function<int(int prompt)> key)
        : m_forms(forms), m_key(std::move(key)) {
        connect(forms.ModalKey, &TModalKey::prompted, this, [this] { ++m_prompts; });
        m_poll.setInterval(2);
        connect(&m_poll, &QTimer::timeout, this, [this] { step(); });
        m_poll.start();
        m_guard.setSingleShot(true);
        connect(&m_guard, &QTimer::timeout, this, [this] {
            ADD_FAILURE() << "the run did not finish";
            m_poll.stop();
            if (m_forms.ModalKey->isPrompting())
                m_forms.ModalKey->cancel();
            if (QWidget* w = QApplication::activeModalWidget())
                if (auto* d = qobject_cast<QDialog*>(w))
                    d->reject();
        });
        m_guard.start(60000);
    }
    int prompts() const { return m_prompts; }
    // Clicks to make on the modal test screen, then a key to press on it.
    QList<QPoint> clicks;
    int screenKeyAfterClicks = 0;

private:
    void step() {
        TModalKey* prompt = m_forms.ModalKey;
        QWindow* target = m_forms.Wheel->windowHandle();
        if (prompt->isPrompting()) {
            if (prompt->Timer1->isActive() || m_served == m_prompts || !target)
                return;
            m_served = m_prompts;
            QTest::keyClick(target, Qt::Key(m_key(m_prompts)));
            return;
        }
        if (QApplication::activeModalWidget() != m_forms.Wheel || !target)
            return;
        // A click runs a whole trial with its prompt inside it: it is sent
        // from its own timer, so that this poll keeps running meanwhile.
        if (m_clicking)
            return;
        if (!clicks.isEmpty()) {
            m_clicking = true;
            const QPoint at = clicks.takeFirst();
            QTimer::singleShot(0, this, [this, target, at] {
                QTest::mouseClick(target, Qt::LeftButton, {}, at);
                m_clicking = false;
            });
        } else if (screenKeyAfterClicks) {
            QTest::keyClick(target, Qt::Key(std::exchange(screenKeyAfterClicks, 0)));
        }
    }

    Forms& m_forms;
    std::function<int(int)> m_key;
    QTimer m_poll;
    QTimer m_guard;
    int m_prompts = 0;
    int m_served = 0;
    bool m_clicking = false;
};

int qtKeyOf(const QString& text) {
    return QtKeyFromVirtual(uint16_t(text.front().toUpper().unicode()));
}

class TestFormTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(copyDataDir(m_dir.path()));
        s.WorkDir = m_dir.path();
        s.PerfFrequency = QueryPerfFrequency();
        ASSERT_TRUE(LoadSession(s).ok());
        ApplyOptionFlags(s);
        s.rng.seed(3);
        s.DelayScale = 0;
        s.StimDuration = 0.002f;
        s.WheelDiam = 27;
        s.ViewerDist = 76;
        s.Distance = 76;
        s.RandomFovealTrials = true;
        s.FullWords = false;
        s.DBAlias.clear(); // no data base: storing only uses the number
        MessageBox::clearHistory();
        MessageBox::clearAnswers();
        windows = std::make_unique<AppWindows>(s);
    }
    void TearDown() override { windows.reset(); }

    Forms& forms() { return windows->forms; }
    TTestForm& form() { return *forms().TestForm; }
    TrialEngine& engine() { return form().engine(); }

    QTemporaryDir m_dir;
    Session s;
    std::unique_ptr<AppWindows> windows;
};

} // namespace

TEST_F(TestFormTest, GlobalRunsOnTheRealTestScreenWithPostedKeys) {
    QString titleAtStart, statusAtStart, statusLater;
    bool screenShown = false;
    Pilot pilot(forms(), [&](int prompt) {
        if (prompt == 1) {
            titleAtStart = forms().Wheel->UpLeft->text();
            statusAtStart = forms().Wheel->DownLeft->text();
            screenShown = forms().Wheel->isVisible();
            return int(Qt::Key_Return);
        }
        if (prompt == 6)
            statusLater = forms().Wheel->DownLeft->text();
        // Trial 5 is not seen; every other is read.
        return prompt == 6 ? int(Qt::Key_Space) : qtKeyOf(engine().LastShown.text);
    });
    int mapPhase = -1;
    bool mapPick = true;
    ModalDriver driver;
    driver.onNext<TChoosFrm>(
        [&](TChoosFrm* m) {
            mapPhase = m->Map.CurrentPhase;
            mapPick = m->Memo1->isVisible();
            m->btClose->click();
        },
        30000);

    form().btGlobClick();

    EXPECT_TRUE(screenShown);
    EXPECT_EQ(titleAtStart, QStringLiteral(" Global testing"));
    EXPECT_EQ(statusAtStart, QStringLiteral("Press a key to start"));
    EXPECT_EQ(statusLater, QStringLiteral("5 of 36"));
    EXPECT_EQ(pilot.prompts(), 37);
    ASSERT_EQ(s.rec.PhaseTrialCount[PhaseGlobal], 36);
    for (int t = 1; t <= 36; ++t) {
        if (t == 5) {
            EXPECT_EQ(s.rec.TrialAnswer[PhaseGlobal][t], QStringLiteral("/"));
            EXPECT_EQ(s.rec.TrialScore[PhaseGlobal][t], ScoreNone);
        } else {
            EXPECT_EQ(s.rec.TrialAnswer[PhaseGlobal][t], s.rec.TrialShown[PhaseGlobal][t]) << t;
            EXPECT_EQ(s.rec.TrialScore[PhaseGlobal][t], ScoreRight) << t;
        }
        EXPECT_GT(s.rec.TrialLetSize[PhaseGlobal][t], 0) << t;
    }
    const TGridPoint fifth = engine().PhasePoints[PhaseGlobal][5];
    if (fifth.Ring > 0) {
        EXPECT_EQ(s.rec.ScoreMap[PhaseGlobal][fifth.Spoke][fifth.Ring], ScoreNone);
    }
    // The Global map is shown for display only, then the screen is gone.
    EXPECT_EQ(mapPhase, PhaseGlobal);
    EXPECT_FALSE(mapPick);
    EXPECT_FALSE(forms().Wheel->isVisible());
    EXPECT_EQ(s.TestNum, s.newTest);
    // The window follows the record.
    EXPECT_TRUE(form().btLoc->isEnabled());
    EXPECT_FALSE(form().btThresh->isEnabled());
    EXPECT_FALSE(form().btSave->isHidden());
}

TEST_F(TestFormTest, ManualTrialsAreClicksOnTheModalTestScreen) {
    TWheel& wheel = *forms().Wheel;
    const WheelGeometry& g = wheel.wheelGeometry();
    Pilot pilot(forms(), [&](int) { return qtKeyOf(engine().LastShown.text); });
    // Two trials, a click too near the rim in between, then Esc on the screen.
    ModalDriver driver;
    // The screen is laid out once it shows.
    driver.onNext<TWheel>(
        [&](TWheel*) {
            pilot.clicks = {g.PolarToPixel(45, 4), QPoint(g.CX + g.R - 1, g.CY),
                            g.PolarToPixel(180, 2)};
            pilot.screenKeyAfterClicks = Qt::Key_Escape;
        },
        30000);
    ModalDriver mapDriver;
    int mapPhase = -1;
    mapDriver.onNext<TChoosFrm>(
        [&](TChoosFrm* m) {
            mapPhase = m->Map.CurrentPhase;
            m->btClose->click();
        },
        30000);

    form().btManualClick();

    EXPECT_TRUE(s.ManualMode);
    EXPECT_TRUE(s.Escaped);
    ASSERT_EQ(s.rec.PhaseTrialCount[PhaseManual], 2);
    EXPECT_NEAR(s.rec.TrialPos[PhaseManual][1].Direction, 45, 1);
    EXPECT_NEAR(s.rec.TrialPos[PhaseManual][1].Eccentric, 4, 0.1);
    EXPECT_NEAR(s.rec.TrialPos[PhaseManual][2].Direction, 180, 1);
    EXPECT_EQ(s.rec.TrialScore[PhaseManual][1], ScoreRight);
    EXPECT_EQ(pilot.prompts(), 2); // the click at the rim showed nothing
    EXPECT_EQ(mapPhase, PhaseManual);
    EXPECT_EQ(wheel.DownLeft->text(), QStringLiteral("  2 of max  64. Click the mouse"));
    EXPECT_FALSE(wheel.isVisible());
}

// The examiner clicks with a one-dot cursor: after the polarity changes it
// must stand out on the new field, not on the field of the last showing.
TEST_F(TestFormTest, TheManualCursorStandsOutOnTheFieldInForce) {
    struct Case {
        uint8_t fore, back;
    } cases[] = {{0, 15}, {15, 0}, {0, 15}};
    for (const Case& c : cases) {
        s.myForegrInd = c.fore;
        s.myBackgrInd = c.back;
        const QColor field = QColor::fromRgb(GrayColor(s, c.back));
        QColor dot;
        QColor shownField;
        ModalDriver driver;
        driver.onNext<TWheel>(
            [&](TWheel* w) {
                const QCursor cursor = w->cursor();
                EXPECT_EQ(cursor.shape(), Qt::BitmapCursor);
                // A set bit (Qt::color1) of the mask shows the cursor's pixel;
                // there a set bit of the bitmap is black, a clear one white.
                const QImage mask = cursor.mask().toImage();
                const QImage bits = cursor.bitmap().toImage();
                EXPECT_EQ(mask.pixel(cursor.hotSpot()), QColor(Qt::color1).rgb())
                    << "the hot spot is not shown";
                dot = bits.pixel(cursor.hotSpot()) == QColor(Qt::color1).rgb() ? Qt::black
                                                                               : Qt::white;
                shownField = w->grab().toImage().pixelColor(w->wheelGeometry().PolarToPixel(45, 4));
                QTest::keyClick(w->windowHandle(), Qt::Key_Escape);
            },
            30000);
        ModalDriver mapDriver;
        mapDriver.onNext<TChoosFrm>([](TChoosFrm* m) { m->btClose->click(); }, 30000);
        form().btManualClick();
        SCOPED_TRACE(QStringLiteral("field G%1").arg(c.back).toStdString());
        EXPECT_EQ(shownField, field);
        EXPECT_GE(std::abs(dot.lightness() - field.lightness()), 128)
            << "the cursor dot does not stand out on the field";
    }
}

TEST_F(TestFormTest, ButtonsFollowTheRecord) {
    form().FormPaint();
    EXPECT_FALSE(form().btLoc->isEnabled());
    EXPECT_FALSE(form().btThresh->isEnabled());
    EXPECT_FALSE(form().btWord->isEnabled());
    EXPECT_TRUE(form().btSave->isHidden());
    s.rec.PhaseTrialCount[PhaseLocal] = 4;
    form().FormPaint();
    EXPECT_FALSE(form().btLoc->isEnabled());
    EXPECT_TRUE(form().btThresh->isEnabled());
    EXPECT_TRUE(form().btWord->isEnabled());
    EXPECT_FALSE(form().btSave->isHidden());

    // The target choice goes to the test screen and the parameters window.
    form().RadioGroup1->item(1)->click();
    EXPECT_EQ(forms().Wheel->rgTarget->ItemIndex(), 1);
    EXPECT_EQ(forms().VeriParam->target(), 1);

    // Threshold at the bottom of the ladder is refused with its message.
    s.SizeAdjust = 1.0f;
    form().btThresh->click();
    EXPECT_EQ(MessageBox::texts(),
              QStringList{QStringLiteral("This is already the best size adjustment")});
    EXPECT_EQ(s.rec.PhaseTrialCount[PhaseThreshold], 0);

    // Save and close stores the test (no data base here: the number is used)
    // and empties the record.
    const int next = s.newTest;
    form().btSaveClick();
    EXPECT_FALSE(AnyTrials(s));
    EXPECT_EQ(s.newTest, next + 1);
}

TEST_F(TestFormTest, TheDemoSubjectAnswersTheRealPrompts) {
    ObserverParams subject;
    subject.pauseMs = 0; // as fast as the prompt's lock-out allows
    subject.lapse = 0;
    subject.threshold = 1;
    form().startDemo(subject, 5, 100);
    ASSERT_TRUE(form().isDemo());
    ModalDriver guard;
    guard.guard(60000);
    form().btGlobClick();
    ASSERT_EQ(s.rec.PhaseTrialCount[PhaseGlobal], 36);
    int right = 0;
    for (int t = 1; t <= 36; ++t)
        right += s.rec.TrialScore[PhaseGlobal][t] == ScoreRight;
    EXPECT_GE(right, 34);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr); // the map closed itself
}

namespace {

// Keeps a copy of the test screen's canvas at every flush, so that a
// stimulus can be looked at after it is gone.
struct CanvasSpy : QObject {
    TWheel* w;
    QList<QImage> frames;
    explicit CanvasSpy(TWheel* wheel) : w(wheel) { w->installEventFilter(this); }
    ~CanvasSpy() override { w->removeEventFilter(this); }
    bool eventFilter(QObject* o, QEvent* e) override {
        if (o == w && e->type() == QEvent::Paint)
            frames.append(w->canvas().copy());
        return false;
    }
};

// The box of the ink a stimulus left near `at` in one of the frames: pixels
// of the ink colour there that the picture after it no longer has. The
// frame with the most such pixels is the one that showed the stimulus.
QRect stimulusInk(const QList<QImage>& frames, const QImage& after, QPoint at, int size,
                  QColor ink) {
    QRect best;
    int bestCount = 0;
    const QRect around(at.x() - 10 * size, at.y() - 2 * size, 20 * size, 4 * size);
    for (const QImage& f : frames) {
        QRect box;
        int count = 0;
        for (int y = std::max(around.top(), 0); y <= std::min(around.bottom(), f.height() - 1); ++y)
            for (int x = std::max(around.left(), 0); x <= std::min(around.right(), f.width() - 1);
                 ++x)
                if (f.pixelColor(x, y) == ink && after.pixelColor(x, y) != ink) {
                    box |= QRect(x, y, 1, 1);
                    ++count;
                }
        if (count > bestCount) {
            bestCount = count;
            best = box;
        }
    }
    return best;
}

} // namespace

// A word is drawn as a word in the word face, also when the letters of the
// test are tumbling Es or Landolt Cs: in the Words phase and in a Manual
// trial with the target Word.
TEST_F(TestFormTest, WordsAreDrawnAsWordsWhateverTheStimulusType) {
    TWheel& wheel = *forms().Wheel;
    QFont face(s.FontName); // as the front panel sets it at start-up
    face.setBold(true);
    wheel.setFont(face);
    s.StimDuration = 0.02f;
    const QColor ink = QColor::fromRgb(GrayColor(s, s.myForegrInd));
    struct Seen {
        QString text;
        int size;
        QRect box;
    };
    QList<Seen> seen;
    CanvasSpy spy(&wheel);
    Pilot pilot(forms(), [&](int) {
        const ShownStimulus shown = engine().LastShown;
        if (shown.text.isEmpty()) {
            spy.frames.clear();         // the screen coming up
            return int(Qt::Key_Return); // the start of a phase
        }
        seen.append({shown.text, shown.sizePx,
                     stimulusInk(spy.frames, wheel.canvas(), shown.at, shown.sizePx, ink)});
        spy.frames.clear();
        engine().LastShown = {};
        return qtKeyOf(shown.text);
    });
    for (int type : {StimTumblingE, StimLandoltC}) {
        forms().VeriParam->setStimType(type);
        SCOPED_TRACE(type);
        seen.clear();
        engine().LastShown = {};
        // The Words phase at a node above the centre, clear of the pointers.
        engine().Map.SelectedPoint = {3, 1};
        s.ManualMode = false;
        engine().RunWords();
        ASSERT_EQ(s.rec.PhaseTrialCount[PhaseWords], 5);
        // A Manual trial with the target Word.
        s.ManualMode = true;
        engine().PrepareTestScreen();
        wheel.rgTarget->SetItemIndex(1);
        wheel.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&wheel));
        spy.frames.clear();
        ASSERT_EQ(engine().ManualTrial(wheel.wheelGeometry().PolarToPixel(270, 3)),
                  TrialEngine::ClickResult::Answered);
        wheel.hide();
        ASSERT_EQ(seen.size(), 6);
        for (const Seen& w : seen) {
            SCOPED_TRACE(w.text.toStdString());
            ASSERT_GE(w.text.size(), 3);
            EXPECT_NEAR(w.box.height(), w.size, 1) << "a line of capitals as high as the size";
            EXPECT_GT(w.box.width(), 3 * w.size) << "letters side by side, not one E or C";
        }
        for (int t = 1; t <= 5; ++t)
            EXPECT_EQ(s.rec.TrialScore[PhaseWords][t], ScoreRight) << t;
    }
}
