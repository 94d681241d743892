#pragma once
// The information panel of the results windows: the subject lines from the
// front panel's subject grid and the parameter lines from the parameters
// window's grid.

#include <QString>
#include <QStringList>

#include <array>

namespace zeltran {

class Session;
struct Forms;

extern const std::array<const char*, 7> InfoLabels;
extern const std::array<const char*, 8> ParamShortLabels;

// Row k of the parameter grid's value column (0 Size adjustment .. 7
// Constant letter size). While the parameters window has no grid the text
// is made from the session the way that grid shows it.
QString ParamGridCell(const Session& s, const Forms& forms, int row);
// Writes the Size adjustment cell; false when there is no grid to write to.
bool SetParamGridCell(Forms& forms, int row, const QString& text);

// Seven lines: InfoLabels[k] and row k of the front panel's subject grid.
QStringList SubjectInfoLines(const Forms& forms);
// Seven lines: ParamShortLabels[k] and row k of the parameter grid, k = 0..7
// without row 4; the type line names the stimulus type. sizeAdjust, when not
// empty, stands in for the grid's Size adjustment cell.
QStringList ParameterInfoLines(const Session& s, const Forms& forms,
                               const QString& sizeAdjust = {});
// "Diminished contrast " and the Contrast cell.
QString ContrastCaption(const Session& s, const Forms& forms);
// The contrast warning is hidden when the polarity line uses the full range
// (gray levels 0 and 15, in either order).
bool ContrastWarningVisible(const QString& polarityLine);

} // namespace zeltran
