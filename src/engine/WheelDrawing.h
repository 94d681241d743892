#pragma once
// Drawing of the wheel and of the stimuli on any QPainter: the test screen's
// canvas, a results window, a printed page or a test's QImage. Everything is
// drawn without antialiasing, so a stimulus holds exactly its gray level and
// the field exactly its own.
//
// Rectangles given as (left, top)–(right, bottom) cover the pixels from left
// to right − 1 and from top to bottom − 1, as the layout rules count them.

#include "WheelGeometry.h"

#include <QColor>
#include <QPoint>
#include <QRect>
#include <QString>

class QPainter;

namespace zeltran {

class StimulusFont;

// The two colours of a wheel window and the central fixation option.
struct FieldColors {
    QColor Window; // the surround, the rim outline, the pointers, the fixation mark
    QColor Back;   // the field (the disc): BackColor
    bool CentFix = false;
};

// Pixel rectangle from (left, top) to (right, bottom), right and bottom excluded.
inline QRect BoxRect(int left, int top, int right, int bottom) {
    return QRect(left, top, right - left, bottom - top);
}

// A filled ellipse inside a box (no outline): the pixels whose centres lie inside.
void FillEllipse(QPainter& p, const QRect& box, const QColor& colour);

// The disc with the pointers, outlined in the window colour (the paint handler).
void PaintField(QPainter& p, const WheelGeometry& g, const FieldColors& c);
// The disc without pointers (before word stimuli).
void ClearField(QPainter& p, const WheelGeometry& g, const FieldColors& c);
// The fixation pointers in the window colour, then the fixation mark when enabled.
void DrawPointers(QPainter& p, const WheelGeometry& g, const FieldColors& c);
// Erases the pointers where the moved ones will not cover them, restores the
// rim, advances PointerStart by step and draws the pointers again.
void RotatePointers(QPainter& p, WheelGeometry& g, double step, const FieldColors& c);
// on: a disc of half a degree in the window colour with a 5-minute hole in
// the field colour; off: the field colour over the whole mark.
void DrawFixation(QPainter& p, const WheelGeometry& g, bool on, const FieldColors& c);
// The area the fixation mark covers.
QRect FixationRect(const WheelGeometry& g);
// The area PaintField, ClearField and RotatePointers may touch.
QRect FieldRect(const WheelGeometry& g);

// Tumbling E of size pixels centred at p; the first character of text (D, L,
// R, U) says where the bars point; any other leaves a filled square.
void DrawTumblingE(QPainter& p, const QString& text, QPoint centre, const QColor& colour,
                   const QColor& back, double size);
QRect TumblingERect(QPoint centre, double size);
// Landolt C of size pixels centred at p with its gap up, left, down or right
// (U, L, D, R); any other first character draws nothing.
void DrawLandoltC(QPainter& p, const QString& text, QPoint centre, const QColor& colour,
                  const QColor& back, double size);
QRect LandoltCRect(QPoint centre, double size);

// spacing blanks between consecutive characters; texts shorter than 2 are kept.
QString SpaceLetters(const QString& text, int spacing);

// Where one stimulus goes: the text box and the cleared ellipse around it.
struct StimulusLayout {
    int W = 0, H = 0;   // text box
    int BW = 0, BH = 0; // cleared ellipse (through the text box corners, at least 20')
    QPoint T;           // text box origin
    QPoint B;           // ellipse box origin
    QRect TextRect() const { return QRect(T, QSize(W, H)); }
    QRect BoxRect() const { return QRect(B, QSize(BW, BH)); }
};
StimulusLayout LayoutStimulus(const StimulusFont& font, const QString& text, QPoint centre,
                              int baseLetterPx);

// The shapes a stimulus can take.
enum class StimulusShape { Text, TumblingE, LandoltC };

// Draws the stimulus shape (not the cleared ellipse): the text box in the
// field colour with the text, or the E or C.
void DrawStimulusShape(QPainter& p, StimulusShape shape, const QString& text, QPoint centre,
                       const QColor& colour, const QColor& back, double size,
                       const StimulusFont& font, const StimulusLayout& layout);
// Every pixel DrawStimulusShape and the cleared ellipse may touch.
QRect StimulusRect(StimulusShape shape, QPoint centre, double size, const StimulusLayout& layout);

} // namespace zeltran
