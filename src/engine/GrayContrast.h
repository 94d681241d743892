#pragma once
// Gray levels and the contrast between the stimulus and its field.

#include "Session.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace zeltran {

// A level typed into a level box: an integer 0..15. Anything else has no
// gray colour or luminance of its own and is refused.
std::optional<uint8_t> ParseGrayLevel(const QString& text);

// Takes the luminance column (one cell per level, 0 first). Blank cells keep
// their luminance; the first cell that is not a number shows "Wrong value in
// cell " and its row, and stops the walk there (the cells above it have been
// taken). Returns false in that case.
bool ReadLuminances(Session& s, const QStringList& cells);

struct ContrastFigures {
    double contrast = 0;     // Michelson, a fraction; 0 when undefined
    bool calibrated = false; // both levels have a measured luminance
    bool defined = true;     // false when both luminances are 0
    QString weber;           // "%.2f" percent, empty for a black field
    QString caption;         // the text of the contrast box, lines ended by CR LF
};

// The contrast of the pair in force. Levels without a measured luminance
// (negative, or beyond the table) stand in with their level numbers.
ContrastFigures ComputeContrast(const Session& s);

// Computes the contrast and stores it in Contrast; returns the caption.
QString ApplyContrast(Session& s);

} // namespace zeltran
