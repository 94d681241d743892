/*
 * Keeps one gray palette and a record of which surfaces it is selected into, both in a
 * function-local static. Selecting does nothing until CreateGrayPalette has run, and
 * FreeGrayPalette drops the palette and every record together.
 */
#include "GrayPalette.h"

#include <QHash>

#include <optional>

namespace zeltran {

namespace {

struct PaletteState {
    std::optional<LogPalette> palette;
    // Surfaces holding the gray palette, each with the palette it replaced.
    // A true-colour surface has no palette of its own: nothing to keep.
    QHash<const QPaintDevice*, const LogPalette*> savedPalette;
};

PaletteState& state() {
    static PaletteState s;
    return s;
}

} // namespace

void CreateGrayPalette() {
    PaletteState& s = state();
    if (s.palette)
        return;
    LogPalette p;
    for (int i = 0; i < GrayPaletteSize; ++i) {
        // 17 × 15 = 255, so the 16 entries run from black to white in equal steps of 17.
        const auto v = static_cast<uint8_t>(17 * i);
        p.palPalEntry[i] = PaletteEntry{v, v, v, 0};
    }
    s.palette = p;
}

const LogPalette* GrayPalette() {
    const PaletteState& s = state();
    return s.palette ? &*s.palette : nullptr;
}

QList<QRgb> GrayColorTable() {
    QList<QRgb> table;
    if (const LogPalette* p = GrayPalette()) {
        for (const PaletteEntry& e : p->palPalEntry)
            table.append(qRgb(e.peRed, e.peGreen, e.peBlue));
    }
    return table;
}

void SelectGrayPalette(QPaintDevice* surface) {
    PaletteState& s = state();
    if (!s.palette || !surface || s.savedPalette.contains(surface))
        return;
    // Only the surface is recorded, with nullptr as its replaced palette. A repeat select is
    // refused above, so the first entry stands until RestorePalette removes it.
    s.savedPalette.insert(surface, nullptr);
}

void RestorePalette(QPaintDevice* surface) {
    state().savedPalette.remove(surface);
}

bool IsGrayPaletteSelected(const QPaintDevice* surface) {
    return state().savedPalette.contains(surface);
}

void FreeGrayPalette() {
    PaletteState& s = state();
    s.palette.reset();
    s.savedPalette.clear();
}

} // namespace zeltran
