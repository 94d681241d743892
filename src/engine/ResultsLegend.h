#pragma once
// The key to the results map: what each symbol means, in the view shown,
// and how the Global score is counted. Drawn on the map and so on its
// printout.

#include "ResultsDrawing.h"

#include <QFont>
#include <QPoint>
#include <QRect>
#include <QString>

#include <array>

class QPainter;

namespace zeltran {

struct LegendRow {
    int score; // the score code whose symbol the row shows
    const char* text;
};
// Recognised, misread (half credit), not seen: one row a score.
extern const std::array<LegendRow, 3> LegendRows;

// How the score line of the Global phase is counted.
QString ScoreExplanation();

// Draws the key in a white box with a black outline and black text, its top
// left corner at topLeft and at most width pixels wide, the symbols drawn as
// the map draws them in that view. withScore adds the score explanation.
// Returns the box drawn.
QRect DrawResultsLegend(QPainter& p, ResultsView view, QPoint topLeft, int width, const QFont& font,
                        bool withScore);

// The box DrawResultsLegend would draw, without drawing.
QRect ResultsLegendBox(QPoint topLeft, int width, const QFont& font, bool withScore);

} // namespace zeltran
