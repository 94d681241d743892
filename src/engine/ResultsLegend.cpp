/*
 * Lays out and draws the key to the results map, and turns the results table into text lines.
 * layoutLegend is the one place that computes the key's measures from the font, so
 * ResultsLegendBox and DrawResultsLegend always agree on the box. DrawResultsLegend then draws the
 * outline, one symbol and text row per score and, if asked, the wrapped score explanation below
 * the rows.
 */
#include "ResultsLegend.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>

namespace zeltran {

// The order here is the order of the rows from top to bottom.
const std::array<LegendRow, 3> LegendRows = {{
    {ScoreRight, "Recognised"},
    {ScoreWrong, "Misread: half credit"},
    {ScoreNone, "Not seen (no answer)"},
}};

QString ScoreExplanation() {
    return QStringLiteral("Score: the letters recognised, each weighted by its ring (the inner "
                          "rings weigh most, the first four foveal trials 4, 3, 2 and 1); a "
                          "misread letter counts half. Linear: every letter counts 1.");
}

namespace {

// The key's measures, all derived from the font's height.
struct LegendLayout {
    int pad = 0;
    int symbol = 0; // half size of a symbol
    int rowHeight = 0;
    QRect box;
    QRect scoreText;
};

// For a font 15 pixels high: pad = max(4, 5) = 5, symbol = max(5, 7) = 7, rowHeight = max(15, 16)
// + 2 = 18, so three rows give a height of 2·5 + 3·18 = 64 before the score text.
LegendLayout layoutLegend(QPoint topLeft, int width, const QFont& font, bool withScore) {
    const QFontMetrics fm(font);
    LegendLayout l;
    l.pad = std::max(4, fm.height() / 3);
    l.symbol = std::max(5, fm.height() / 2);
    l.rowHeight = std::max(fm.height(), 2 * l.symbol + 2) + l.pad / 2;
    int textWidth = 0;
    for (const LegendRow& r : LegendRows)
        textWidth = std::max(textWidth, fm.horizontalAdvance(QString::fromLatin1(r.text)));
    // The width needed by a row: padding on both sides, the symbol's full width, a gap, then the
    // widest text. The box widens past the width asked for when the rows need it.
    const int rowsWidth = 2 * l.pad + 2 * l.symbol + l.pad + textWidth;
    const int w = std::max(width, rowsWidth);
    int h = 2 * l.pad + int(LegendRows.size()) * l.rowHeight;
    if (withScore) {
        // The height of 10000 only bounds the wrapping, so the text's real height comes from
        // boundingRect.
        const QRect room(topLeft.x() + l.pad, topLeft.y() + h - l.pad / 2, w - 2 * l.pad, 10000);
        l.scoreText = fm.boundingRect(room, Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop,
                                      ScoreExplanation());
        // The text box keeps the full inner width, so the drawn text wraps exactly as it was
        // measured.
        l.scoreText.setWidth(room.width());
        h += l.scoreText.height() + l.pad / 2;
    }
    l.box = QRect(topLeft, QSize(w, h));
    return l;
}

} // namespace

QRect ResultsLegendBox(QPoint topLeft, int width, const QFont& font, bool withScore) {
    return layoutLegend(topLeft, width, font, withScore).box;
}

QRect DrawResultsLegend(QPainter& p, ResultsView view, QPoint topLeft, int width, const QFont& font,
                        bool withScore) {
    // The same layout as ResultsLegendBox, so the box drawn is the box that was reported.
    const LegendLayout l = layoutLegend(topLeft, width, font, withScore);
    const QColor ink(ScoreColors[0]);
    p.save();
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(QPen(ink, 1));
    p.setBrush(QColor(ScoreColors[2]));
    // The rect shrinks by one pixel so that a one-pixel pen keeps the outline inside the box.
    p.drawRect(l.box.adjusted(0, 0, -1, -1));
    p.setFont(font);
    int y = l.box.top() + l.pad;
    for (const LegendRow& r : LegendRows) {
        const int cx = l.box.left() + l.pad + l.symbol;
        const int cy = y + l.rowHeight / 2;
        // The half height is one less than the half size, so the symbol fits inside the row in
        // either view.
        DrawSymbol(p, view, cx, cy, l.symbol - 1, l.symbol, 1, r.score);
        p.setPen(ink);
        const QRect text(cx + l.symbol + l.pad, y, l.box.right() - cx - l.symbol - l.pad,
                         l.rowHeight);
        p.drawText(text, Qt::AlignLeft | Qt::AlignVCenter, QString::fromLatin1(r.text));
        y += l.rowHeight;
    }
    if (withScore) {
        p.setPen(ink);
        p.drawText(l.scoreText, Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop,
                   ScoreExplanation());
    }
    p.restore();
    return l.box;
}

} // namespace zeltran
