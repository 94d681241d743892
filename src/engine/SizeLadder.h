#pragma once
// The size adjustment ladder and the examiner's choice on it.

#include "Session.h"

#include <QString>
#include <QStringList>

namespace zeltran {

// The twelve ladder entries as the size dialog lists them ("%4.2f").
QStringList SizeLadderTexts(const Session& s);

// "For the current video mode resolution, ..." with the screen's minimum.
QString MinSizeWarningText(float minSizeAdjust);

// OK of the size dialog. row is the chosen ladder position (0..11), or -1
// when nothing was chosen and the factor in force stays. The factor is
// copied to TestSizeAdjust. Returns true when the factor is below the
// screen's minimum; the caller warns, and the factor stays all the same.
bool AcceptSizeChoice(Session& s, int row);

} // namespace zeltran
