// The show-cursor counter behind the hidden cursor of the test screen.
#include "CursorCount.h"

#include <QCursor>
#include <QGuiApplication>

#include <gtest/gtest.h>

using namespace zeltran;

namespace {

bool blanked() {
    const QCursor* c = QGuiApplication::overrideCursor();
    return c && c->shape() == Qt::BlankCursor;
}

TEST(CursorCountTest, TheCursorIsHiddenWhileTheCountIsNegative) {
    SetCursorCount(0);
    EXPECT_EQ(CursorDisplayCount(), 0);
    EXPECT_FALSE(blanked());
    SetCursorCount(-1);
    EXPECT_EQ(CursorDisplayCount(), -1);
    EXPECT_TRUE(blanked());
    SetCursorCount(-3);
    EXPECT_EQ(CursorDisplayCount(), -3);
    EXPECT_TRUE(blanked());
    // Showing steps up one at a time: still hidden until the count reaches 0.
    EXPECT_EQ(ShowCursorStep(true), -2);
    EXPECT_TRUE(blanked());
    SetCursorCount(0);
    EXPECT_FALSE(blanked());
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr) << "no override left behind";
    SetCursorCount(2);
    EXPECT_EQ(CursorDisplayCount(), 2);
    EXPECT_EQ(ShowCursorStep(false), 1);
    EXPECT_FALSE(blanked());
    SetCursorCount(0);
    // A wild target changes nothing.
    SetCursorCount(-1000000);
    EXPECT_EQ(CursorDisplayCount(), 0);
}

} // namespace
