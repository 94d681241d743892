#pragma once
// Drives the key and word prompts with real key events inside their own
// event loop, the way the window system delivers them: to the window that
// has the keyboard (the full-screen test screen).

#include "Forms.h"
#include "Session.h"
#include "TModalKey.h"
#include "TWheel.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <functional>

namespace zeltran::test {

struct KeyStep {
    int key;
    Qt::KeyboardModifiers mods = Qt::NoModifier;
    // Sent the moment the prompt starts, inside its 50 ms lock-out.
    bool duringLockOut = false;
    // Only the press of this key, its modifiers already held (a click
    // otherwise presses and releases each modifier around it).
    bool pressOnly = false;
};

inline void sendKey(QWindow* target, const KeyStep& s) {
    if (s.pressOnly)
        QTest::simulateEvent(target, true, s.key, s.mods, QString(), false);
    else
        QTest::keyClick(target, Qt::Key(s.key), s.mods);
}

// The test screen shown full-screen and active, as during a test.
struct TestScreenFixture : testing::Test {
    Session session;
    Forms forms;
    std::unique_ptr<TWheel> wheel;

    void SetUp() override {
        wheel = std::make_unique<TWheel>(session, forms);
        forms.Wheel = wheel.get();
        wheel->setGeometry(QGuiApplication::primaryScreen()->geometry());
        wheel->showFullScreen();
        wheel->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(wheel.get()));
    }
    void TearDown() override {
        forms.Wheel = nullptr;
        wheel.reset();
    }
    QWindow* screenWindow() const { return wheel->windowHandle(); }
};

// Runs prompt.exec(); keys marked duringLockOut are pressed as it starts,
// the others one by one after the lock-out, while it still waits. A guard
// ends a prompt that does not close and fails the test.
inline int runPrompt(TModalKey& prompt, QWindow* target, const QList<KeyStep>& steps,
                     const std::function<void()>& between = {}) {
    qsizetype next = 0;
    const auto send = [&](const KeyStep& s) { sendKey(target, s); };
    const auto conn = QObject::connect(&prompt, &TModalKey::prompted, &prompt, [&] {
        while (next < steps.size() && steps[next].duringLockOut)
            send(steps[next++]);
    });
    QTimer driver;
    driver.setInterval(2);
    QObject::connect(&driver, &QTimer::timeout, [&] {
        if (!prompt.isPrompting() || prompt.Timer1->isActive() || next >= steps.size())
            return;
        if (between)
            between();
        send(steps[next++]);
    });
    driver.start();
    bool guardFired = false;
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [&] {
        guardFired = true;
        prompt.cancel();
    });
    guard.start(5000);
    const int result = prompt.exec();
    QObject::disconnect(conn);
    EXPECT_FALSE(guardFired) << "the prompt did not close";
    EXPECT_EQ(next, steps.size()) << "keys left unsent";
    return result;
}

} // namespace zeltran::test
