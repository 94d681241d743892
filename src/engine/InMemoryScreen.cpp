/*
 * Implements the subject screen without drawing anything. Geometry questions are forwarded to a
 * WheelGeometry that layout computes from the session and a client size, and each request to show
 * text, a stimulus or a run is stored in public fields and counters. The session is held by
 * reference, so it must outlive the screen. The geometry changes only when layout is called again.
 * prepareRun copies ParamTarget into the target kind that setStatus and targetItem then report.
 */
#include "InMemoryScreen.h"

#include "SharedRoutines.h"
#include "WheelDrawing.h"

#include <QImage>
#include <QPainter>

#include <cmath>

namespace zeltran {

InMemoryScreen::InMemoryScreen(Session& s, int width, int height) : m_s(s) {
    layout(width, height);
}

void InMemoryScreen::layout(int width, int height) {
    m_geom.ComputeGeometry(m_s, width, height);
}

void InMemoryScreen::prepareRun() {
    // Every run starts from the parameters' choice; a setTargetItem made during a run is replaced
    // at the next prepareRun.
    m_target = ParamTarget;
}

void InMemoryScreen::setUpLeft(const QString& text, QRgb colour) {
    UpLeft = text;
    UpLeftColour = colour;
}

void InMemoryScreen::setUpRight(const QString& text, QRgb colour) {
    UpRight = text;
    UpRightColour = colour;
}

void InMemoryScreen::setStatus(const QString& text) {
    DownLeft = text;
    // Target 0 gives "Letters" and 1 gives "Words"; any other value leaves the kind empty. With
    // target 1 and SizeAdjust 1.25 the text is "Words. Size adj. 1.25".
    const char* kind = m_target == 0 ? "Letters" : (m_target == 1 ? "Words" : "");
    DownRight = QString::asprintf("%s. Size adj. %4.2f", kind, double(m_s.SizeAdjust));
    statusHistory.append(text);
}

QRgb InMemoryScreen::backColor() const {
    return GrayColor(m_s, m_s.myBackgrInd);
}

void InMemoryScreen::showRun() {
    isOpen = true;
    ++runsShown;
}

void InMemoryScreen::runModal() {
    // modalDriver plays the user's part during the modal show. If it did not close the run, the
    // run is closed here, so runsShown and runsClosed agree after each modal run.
    showRun();
    if (modalDriver)
        modalDriver();
    if (isOpen)
        closeRun();
}

void InMemoryScreen::closeRun() {
    isOpen = false;
    ++runsClosed;
}

QPoint InMemoryScreen::centre() const {
    return QPoint(m_geom.CX, m_geom.CY);
}
int InMemoryScreen::radius() const {
    return m_geom.R;
}
QPoint InMemoryScreen::nodePixel(TGridPoint node) const {
    return m_geom.NodePixel(node.Spoke, node.Ring);
}
int InMemoryScreen::letterSize(QPoint p) const {
    return m_geom.LetterSize(m_s, p);
}
int InMemoryScreen::baseLetterPx() const {
    return m_geom.BaseLetterPx;
}

TrialPosition InMemoryScreen::nodeToPolar(TGridPoint node) const {
    const PolarPos p = m_geom.NodeToPolar(node.Spoke, node.Ring);
    return {p.Direction, p.Eccentric};
}

TrialPosition InMemoryScreen::pixelToPolar(QPoint pt) const {
    const PolarPos p = m_geom.PixelToPolar(pt);
    return {p.Direction, p.Eccentric};
}

bool InMemoryScreen::pointerOverlap(QPoint p) const {
    return m_geom.PointerOverlap(m_s, p);
}
double InMemoryScreen::pointerSpacing() const {
    return m_geom.PointerSpacing;
}

void InMemoryScreen::rotatePointers(double step) {
    // No pixels are kept: the drawing goes to a one-pixel image, and the
    // pointers' angle moves as on the real screen.
    QImage scratch(1, 1, QImage::Format_RGB32);
    QPainter painter(&scratch);
    const FieldColors colours{QColor(Qt::black), QColor::fromRgb(backColor()), false};
    RotatePointers(painter, m_geom, step, colours);
    // Counted so that callers can check how many rotation steps a run made.
    ++pointerRotations;
}

void InMemoryScreen::setPointers(int count, double start) {
    m_geom.SetPointers(uint8_t(count), start);
}

// Colour and seconds are not used: nothing is drawn and nothing waits.
ShownStimulus InMemoryScreen::showStimulus(const QString& text, QPoint p, QRgb, double, int sizePx,
                                           bool word) {
    ShownStimulus s;
    s.text = text;
    s.word = word;
    s.at = p;
    s.sizePx = sizePx;
    // The wheel's diameter on the screen is WheelDiam centimetres over 2R pixels.
    s.letterSizeMM = m_geom.R > 0 ? sizePx * double(m_s.WheelDiam) / (0.2 * m_geom.R) : 0.0;
    // With 2 px per arcmin, a 40 px stimulus is 20 arcmin. A layout without a scale gives 0
    // instead of dividing by zero.
    s.sizeArcmin = m_geom.PxPerArcmin > 0 ? sizePx / m_geom.PxPerArcmin : 0.0;
    // Direction and eccentricity are taken back from the pixel, so they follow the rounding of the
    // position.
    const PolarPos polar = m_geom.PixelToPolar(p);
    s.direction = polar.Direction;
    s.eccentricity = polar.Eccentric;
    shown.append(s);
    return s;
}

} // namespace zeltran
