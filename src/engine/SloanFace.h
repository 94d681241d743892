#pragma once
// The built-in stimulus face "ztSloan1": the letters A–Z as vector outlines
// on a 5 × 5 grid with a stroke of one unit, so that no font has to be
// installed and every optotype has exact proportions. The ten Sloan letters
// C D H K N O R S V Z follow the standard optotype shapes; the other letters
// are drawn in the same style for words.

#include <QChar>
#include <QPainterPath>
#include <QString>
#include <QStringList>

namespace zeltran {

inline constexpr const char* BuiltInFaceName = "ztSloan1";
// Font height (the text cell) per letter height: a letter is size pixels
// high when the font height is round(size × BuiltInCellRatio).
inline constexpr double BuiltInCellRatio = 1.59459;

bool IsBuiltInFace(const QString& family);

// The outline of a letter (either case) in grid units: x and y from 0 to 5,
// y downward, filled with the odd-even rule. Empty for any other character.
const QPainterPath& SloanGlyph(QChar c);

// The installed font faces with the built-in face among them.
QStringList InstalledFontFaces();
// Is a face available for stimuli (letter case ignored)?
bool FontFaceInstalled(const QString& family);

} // namespace zeltran
