/*
 * Prints text lines one under another in one font on a paged device, starting a new page when a
 * line would run past the page's bottom.
 */
#include "TextPrinter.h"

#include <QFontMetrics>
#include <QPagedPaintDevice>
#include <QPainter>

namespace zeltran {

QFont TablePrintFont() {
    // Columns are padded with blanks, so every character must be as wide as
    // the next one.
    QFont font(QStringLiteral("DejaVu Sans Mono"), 12);
    font.setStyleHint(QFont::Monospace);
    font.setFixedPitch(true);
    return font;
}

int PrintTextLines(QPagedPaintDevice& device, const QStringList& lines, const QFont& font) {
    QPainter p;
    if (!p.begin(&device))
        return 0;
    p.setFont(font);
    p.setPen(Qt::black);
    const QFontMetrics fm = p.fontMetrics();
    const int pageHeight = device.height();
    int pages = 1;
    // y is the baseline, so the first line's top touches the page's top edge.
    int y = fm.ascent();
    for (const QString& line : lines) {
        // A page that holds no line yet never turns over, so a font taller than the page still
        // prints one line a page instead of looping.
        if (y + fm.descent() > pageHeight && y > fm.ascent()) {
            device.newPage();
            ++pages;
            y = fm.ascent();
        }
        p.drawText(0, y, line);
        y += fm.lineSpacing();
    }
    p.end();
    return pages;
}

} // namespace zeltran
