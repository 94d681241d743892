#pragma once
// Prints text lines on a paged device the way a line printer would: one
// font, one line under the other, a new page when the next line would not fit.

#include <QFont>
#include <QStringList>

class QPagedPaintDevice;

namespace zeltran {

// The fixed-pitch font of printed tables.
QFont TablePrintFont();

// Returns the number of pages printed, 0 when the device could not be opened.
int PrintTextLines(QPagedPaintDevice& device, const QStringList& lines, const QFont& font);

} // namespace zeltran
