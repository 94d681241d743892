#pragma once
// The 16-entry gray palette. On a palette-based display it makes the gray
// levels exact; on a true-colour display every colour is exact already, so
// selecting and restoring it only keeps the books: drawing is unchanged.

#include <QList>
#include <QRgb>

#include <array>
#include <cstdint>

class QPaintDevice;

namespace zeltran {

struct PaletteEntry {
    uint8_t peRed = 0;
    uint8_t peGreen = 0;
    uint8_t peBlue = 0;
    uint8_t peFlags = 0;
};

inline constexpr uint16_t GrayPaletteVersion = 0x300;
inline constexpr int GrayPaletteSize = 16;

struct LogPalette {
    uint16_t palVersion = GrayPaletteVersion;
    uint16_t palNumEntries = GrayPaletteSize;
    std::array<PaletteEntry, GrayPaletteSize> palPalEntry{};
};

// Builds the palette (entry i is gray 17 × i, no flags). Called when the front
// panel is created; a second call keeps the palette already made.
void CreateGrayPalette();
// The palette, or nullptr before CreateGrayPalette and after FreeGrayPalette.
const LogPalette* GrayPalette();
// The palette's colours, for drawing into 8-bit indexed images.
QList<QRgb> GrayColorTable();

// Brackets the drawing of stimuli, gray patches and the wheel on a surface.
// Selecting again before restoring keeps the palette first replaced, so a
// nested pair cannot lose it. Without a palette both do nothing.
void SelectGrayPalette(QPaintDevice* surface);
void RestorePalette(QPaintDevice* surface);
// True while the gray palette is selected into the surface.
bool IsGrayPaletteSelected(const QPaintDevice* surface);

// Releases the palette (shutdown); surfaces it was selected into forget it.
void FreeGrayPalette();

} // namespace zeltran
