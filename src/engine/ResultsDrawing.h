#pragma once
// Drawing of the results of one phase over the wheel, on any QPainter: the
// results map, the small map of the results table and their printouts.
// Everything is drawn without antialiasing, so that the outline of the Local
// region is a closed border for the flood fill and symbols keep pure colours.

#include "Session.h"
#include "WheelGeometry.h"

#include <QColor>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

#include <array>
#include <functional>

class QImage;
class QPainter;

namespace zeltran {

// Fill of a symbol by score: 0 black, 1 silver, 2 white. Black is also the
// map's window and outline colour, white its field colour.
extern const std::array<QRgb, 3> ScoreColors;

// Subject view: squares of one size, filled by the score. Specialist view:
// ellipses covering each letter or word as it was shown.
enum class ResultsView { Subject, Specialist };

// Draws a label centred on a point over an ellipse of the field colour.
using LabelPainter = std::function<void(QPainter&, const QString& text, QPoint centre)>;

// The size of the box the label painter draws for a text.
using LabelMeasure = std::function<QSize(const QString& text)>;

// The wheel with its rings, spokes and the eccentricity and direction labels.
// With a measure, a direction label that would reach past the rim is moved
// inward until its box lies inside the disc.
void DrawLabelledWheel(QPainter& p, const Session& s, const WheelGeometry& g,
                       const QColor& windowColour, const QColor& fieldColour,
                       const LabelPainter& label, const LabelMeasure& measure = {});

// One symbol. h: half the letter height (Specialist view); size: half size of
// the Subject-view square; widthFactor: letters of the word, spaces counted.
void DrawSymbol(QPainter& p, ResultsView view, int x, int y, int h, int size, int widthFactor,
                int score);

// Half the height in pixels of a letter recorded as mm millimetres high.
int SymbolHalfHeight(const Session& s, const WheelGeometry& g, double mm, int symbolSize);

// The symbols of one score (non-foveal trials), in recording order.
void DrawPhaseSymbols(QPainter& p, const Session& s, const WheelGeometry& g, ResultsView view,
                      int phase, int score, int symbolSize);

// Where the k-th (1-based) of nF foveal trials is drawn.
QPoint FovealSymbolPlace(const WheelGeometry& g, int k, int nF, int symbolSize);

// All symbols of a phase: by score 0, 1, 2, then the silver frame around
// frame, then the foveal trials. Returns the symbol size (MaxLetterPx).
int DrawResults(QPainter& p, const Session& s, const WheelGeometry& g, ResultsView view, int phase,
                const QRect& frame);

// A filled circle marking a chosen node.
void DrawMark(QPainter& p, QPoint centre, int letterSize, int symbolSize, const QColor& colour);

// The Local region around centre (two spokes and two rings each way) outlined
// in gray; the inside, found by a flood fill bounded by that outline, is
// painted in the field colour, which clears the pointers there. Nothing when
// the region leaves the grid.
void DrawLocalRegion(QPainter& target, const Session& s, const WheelGeometry& g, TGridPoint centre,
                     const QColor& fieldColour);

// Fills the 4-connected area around seed up to pixels of the border colour.
void FloodFillToBorder(QImage& image, QPoint seed, QRgb fill, QRgb border);

} // namespace zeltran
