// The gray palette: its entries, and that bracketing drawing with it leaves
// a true-colour surface and its exact grays alone.
#include "GrayPalette.h"
#include "Session.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

using namespace zeltran;

namespace {
struct GrayPaletteFixture : testing::Test {
    void TearDown() override { FreeGrayPalette(); }
};
} // namespace

TEST_F(GrayPaletteFixture, SixteenGraysFromBlackToWhite) {
    EXPECT_EQ(GrayPalette(), nullptr);
    CreateGrayPalette();
    const LogPalette* p = GrayPalette();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->palVersion, 0x300);
    EXPECT_EQ(p->palNumEntries, 16);
    const Session s;
    const QList<QRgb> table = GrayColorTable();
    ASSERT_EQ(table.size(), 16);
    for (int i = 0; i < 16; ++i) {
        const PaletteEntry& e = p->palPalEntry[i];
        EXPECT_EQ(e.peRed, 17 * i);
        EXPECT_EQ(e.peGreen, 17 * i);
        EXPECT_EQ(e.peBlue, 17 * i);
        EXPECT_EQ(e.peFlags, 0);
        EXPECT_EQ(table[i], s.GrayColors[i]) << i;
    }
    CreateGrayPalette(); // again: the same palette stays
    EXPECT_EQ(GrayPalette(), p);
    FreeGrayPalette();
    EXPECT_EQ(GrayPalette(), nullptr);
    EXPECT_TRUE(GrayColorTable().isEmpty());
}

TEST_F(GrayPaletteFixture, SelectAndRestoreLeaveTrueColourDrawingExact) {
    CreateGrayPalette();
    QImage surface(16, 4, QImage::Format_RGB32);
    surface.fill(Qt::red);
    SelectGrayPalette(&surface);
    EXPECT_TRUE(IsGrayPaletteSelected(&surface));
    {
        QPainter painter(&surface);
        for (int i = 0; i < 16; ++i)
            painter.fillRect(i, 0, 1, 4, QColor::fromRgb(GrayColorTable()[i]));
    }
    // A nested pair must not lose the palette the outer one replaced.
    SelectGrayPalette(&surface);
    RestorePalette(&surface);
    EXPECT_FALSE(IsGrayPaletteSelected(&surface));
    RestorePalette(&surface); // restoring twice is harmless
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(surface.pixel(i, 2), qRgb(17 * i, 17 * i, 17 * i)) << i;
}

TEST_F(GrayPaletteFixture, WithoutAPaletteNothingIsSelected) {
    QImage surface(2, 2, QImage::Format_RGB32);
    SelectGrayPalette(&surface);
    EXPECT_FALSE(IsGrayPaletteSelected(&surface));
    SelectGrayPalette(nullptr);
    CreateGrayPalette();
    SelectGrayPalette(&surface);
    FreeGrayPalette(); // shutdown while selected: the surface forgets it
    EXPECT_FALSE(IsGrayPaletteSelected(&surface));
}
