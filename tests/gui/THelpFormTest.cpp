// The help window: its height from the number of lines, the keys that
// scroll and the keys that close it, reloading on resize, and a missing
// file that opens no window.
#include "THelpForm.h"
#include "HelpText.h"
#include "MessageBox.h"
#include "Session.h"
#include "TestUtil.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <QWindow>

#include <functional>

using namespace zeltran;

namespace {

QByteArray lines(int n, const char* stem = "Line") {
    QByteArray b;
    for (int i = 1; i <= n; ++i)
        b += QByteArray(stem) + ' ' + QByteArray::number(i) + '\n';
    return b;
}

struct HelpFormFixture : testing::Test {
    QTemporaryDir dir;
    // Messages from earlier tests would spoil the count checks, so each test starts with an empty
    // history.
    void SetUp() override { MessageBox::clearHistory(); }
    void write(const char* name, const QByteArray& bytes) {
        test::writeFile(dir.path(), QString::fromLatin1(name), bytes);
    }

    // Runs ShowHelp; once its window is up, calls withForm on it. The form
    // must close itself through withForm; a guard closes it otherwise and
    // fails the test. Returns what ShowHelp returned.
    bool showHelp(const QString& name, const std::function<void(THelpForm*)>& withForm) {
        return drive([&] { return ShowHelp(dir.path(), name); }, withForm);
    }
    // Polls every 5 ms for a visible THelpForm as the active modal widget. It hands that form to
    // withForm once, and closes any modal left open after 5 s.
    bool drive(const std::function<bool()>& open, const std::function<void(THelpForm*)>& withForm) {
        bool called = false;
        QTimer poll;
        poll.setInterval(5);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* form = qobject_cast<THelpForm*>(QApplication::activeModalWidget());
            if (called || !form || !form->isVisible())
                return;
            called = true;
            withForm(form);
        });
        poll.start();
        bool guardFired = false;
        QTimer guard;
        guard.setSingleShot(true);
        QObject::connect(&guard, &QTimer::timeout, [&] {
            guardFired = true;
            if (QWidget* w = QApplication::activeModalWidget())
                w->close();
        });
        guard.start(5000);
        // The timers run inside this call while the form's modal loop spins, so withForm acts on a
        // live window.
        const bool shown = open();
        EXPECT_FALSE(guardFired) << "the help window did not close";
        // Ties the two together: a window appeared exactly when open reported success, and a
        // refused file never reaches withForm.
        EXPECT_EQ(called, shown);
        return shown;
    }
};

// Zero means the text view is scrolled to its top.
int scrollValue(THelpForm* f) {
    return f->RichEdit1->verticalScrollBar()->value();
}

} // namespace

TEST_F(HelpFormFixture, HeightIsEighteenPixelsALinePlusSixtyAtMost480) {
    struct Case {
        int lines;
        int height;
    };
    // The height is 18 per line plus 60, capped at 480. So 10 lines give 240 and 23 give 474. 24
    // lines would be 492 and 40 would be 780, so both are capped to 480, and 1 line gives 78.
    const Case cases[] = {{10, 240}, {40, 480}, {23, 474}, {24, 480}, {1, 78}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lines);
        write("Help/General.hlp", lines(c.lines));
        int height = 0;
        QString title;
        EXPECT_TRUE(showHelp(QStringLiteral("Help/General.hlp"), [&](THelpForm* f) {
            height = f->height();
            title = f->windowTitle();
            EXPECT_EQ(f->width(), 640);
            EXPECT_EQ(f->lineCount(), c.lines);
            f->close();
        }));
        EXPECT_EQ(height, c.height);
        EXPECT_EQ(title, QStringLiteral("Help"));
    }
    // With no lines the 60-pixel base still remains.
    EXPECT_EQ(THelpForm::heightForLines(0), 60);
}

// Keys arrive at the help window as the window system sends them.
TEST_F(HelpFormFixture, NavigationKeysScrollEveryOtherKeyCloses) {
    write("Help/Calibr.hlp", lines(200));
    struct Case {
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        bool closes;
    };
    const Case cases[] = {
        {Qt::Key_Down, {}, false},  {Qt::Key_PageDown, {}, false}, {Qt::Key_End, {}, false},
        {Qt::Key_Space, {}, true},  {Qt::Key_Escape, {}, true},    {Qt::Key_A, {}, true},
        {Qt::Key_Return, {}, true}, {Qt::Key_F1, {}, true},        {Qt::Key_Insert, {}, true},
        {Qt::Key_Delete, {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "Qt key 0x" << std::hex << c.key);
        bool closedByKey = false;
        int before = -1, after = -1;
        // A backslash is used here, while the file was written under a forward-slash path, so the
        // lookup must accept either separator.
        EXPECT_TRUE(showHelp(QStringLiteral("Help\\Calibr.hlp"), [&](THelpForm* f) {
            before = scrollValue(f);
            QTest::keyClick(f->windowHandle(), c.key, c.mods);
            // Read straight after the key, so a closing key must hide the form before keyClick
            // returns.
            closedByKey = !f->isVisible();
            after = scrollValue(f);
            if (!closedByKey)
                f->close();
        }));
        EXPECT_EQ(closedByKey, c.closes);
        // Each pass reopens the file and must start at the top.
        EXPECT_EQ(before, 0);
        if (!c.closes) {
            // At 200 lines the text is far taller than the 480-pixel cap, so a scrolling key
            // always has room to move.
            EXPECT_GT(after, before);
        }
    }
}

TEST_F(HelpFormFixture, UpAndHomeScrollBack) {
    write("Help/DBase.hlp", lines(200));
    EXPECT_TRUE(showHelp(QStringLiteral("Help/DBase.hlp"), [&](THelpForm* f) {
        QWindow* w = f->windowHandle();
        QTest::keyClick(w, Qt::Key_PageDown);
        QTest::keyClick(w, Qt::Key_PageDown);
        const int down = scrollValue(f);
        QTest::keyClick(w, Qt::Key_Up);
        EXPECT_LT(scrollValue(f), down);
        QTest::keyClick(w, Qt::Key_Home);
        EXPECT_EQ(scrollValue(f), 0);
        // Left and Right neither scroll nor close; this is checked just below.
        QTest::keyClick(w, Qt::Key_Left);
        QTest::keyClick(w, Qt::Key_Right);
        EXPECT_TRUE(f->isVisible());
        QTest::keyClick(w, Qt::Key_Shift); // a modifier is a key too
        EXPECT_FALSE(f->isVisible());
    }));
}

TEST_F(HelpFormFixture, ResizingReloadsTheFileFromItsTop) {
    write("Help/Options.hlp", lines(200));
    EXPECT_TRUE(showHelp(QStringLiteral("Help/Options.hlp"), [&](THelpForm* f) {
        QTest::keyClick(f->windowHandle(), Qt::Key_PageDown);
        ASSERT_GT(scrollValue(f), 0);
        // The file is rewritten with a new stem, so the text after the reload shows it was read
        // again rather than kept.
        write("Help/Options.hlp", lines(200, "Changed"));
        f->resize(600, 400);
        // Lets the resize event be handled before the scroll position and text are checked.
        QApplication::processEvents();
        EXPECT_EQ(scrollValue(f), 0);
        EXPECT_TRUE(f->RichEdit1->toPlainText().startsWith(QStringLiteral("Changed 1\n")));
        f->close();
    }));
    // A successful reload posts no message.
    EXPECT_TRUE(MessageBox::texts().isEmpty());
}

TEST_F(HelpFormFixture, AFileGoneBeforeAResizeClosesTheWindowWithAMessage) {
    write("Help/Parametr.hlp", lines(5));
    bool stillOpen = true;
    EXPECT_TRUE(showHelp(QStringLiteral("Help/Parametr.hlp"), [&](THelpForm* f) {
        // With the file gone, the reload caused by the resize fails. The close may come later, so
        // QTRY waits up to 2 s.
        QFile::remove(QDir(dir.path()).filePath(QStringLiteral("Help/Parametr.hlp")));
        f->resize(500, 300);
        QTRY_VERIFY_WITH_TIMEOUT(!f->isVisible(), 2000);
        stillOpen = f->isVisible();
    }));
    EXPECT_FALSE(stillOpen);
    ASSERT_EQ(MessageBox::texts().size(), 1);
    EXPECT_TRUE(MessageBox::texts().first().contains(QStringLiteral("Parametr.hlp")));
}

TEST_F(HelpFormFixture, AMissingFileOpensNoWindowAndSaysWhich) {
    // No window opens, so the lambda never runs, and drive checks that it was not called.
    EXPECT_FALSE(showHelp(QStringLiteral("Help/Manual.hlp"), [](THelpForm* f) { f->close(); }));
    ASSERT_EQ(MessageBox::texts().size(), 1);
    EXPECT_TRUE(MessageBox::texts().first().contains(QStringLiteral("Help/Manual.hlp")));
    EXPECT_EQ(MessageBox::history().first().kind, MessageBox::Kind::Error);
    // Not even a hidden form may remain among the top-level widgets.
    for (QWidget* w : QApplication::topLevelWidgets())
        EXPECT_EQ(qobject_cast<THelpForm*>(w), nullptr);
}

TEST_F(HelpFormFixture, TheSessionsWorkingFolderIsSearched) {
    Session s;
    s.WorkDir = dir.path();
    // HTML input: the two paragraphs count as two lines, so the height is 18 × 2 + 60 = 96.
    write("Help/LTrial.hlp", "<html><body><p>Letter trial</p><p>Keys</p></body></html>");
    QString text;
    int height = 0;
    // This overload takes a session and searches its WorkDir instead of a folder passed in.
    EXPECT_TRUE(drive([&] { return ShowHelp(s, QString::fromLatin1(HelpFile::LetterTrial)); },
                      [&](THelpForm* f) {
                          text = f->RichEdit1->toPlainText();
                          height = f->height();
                          f->close();
                      }));
    EXPECT_TRUE(text.startsWith(QStringLiteral("Letter trial"))) << text.toStdString();
    EXPECT_EQ(height, THelpForm::heightForLines(2));
}
