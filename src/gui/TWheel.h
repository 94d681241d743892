#pragma once
// The full-screen test screen and the base of every wheel window.
//
// The picture lives in a canvas (a QImage at device resolution). FormPaint
// draws the whole picture onto the canvas; the paint event only copies the
// canvas to the screen, so a stimulus can be shown and removed by changing a
// small area of the canvas and flushing just that area synchronously.
//
// For derived windows:
// - Override FormPaint() to draw the window's picture. Inside it, draw with
//   Canvas() and the drawing operations below (PaintField, ShowStimulus with
//   a negative duration, ...); they all draw onto the current target.
// - Override FormResize() to lay the wheel out differently (set wheelGeometry()'s
//   MinSide, CX, CY, R and pointers, then ComputeScales()); the default is
//   ComputeGeometry() for the client size.
// - Override FormShow() for the window's own show handler; call
//   TWheel::FormShow() to inherit the test screen's colours and cursor rule.
// - Invalidate() / Repaint() run FormPaint again (asynchronously / now). A
//   plain update() or an expose only copies the canvas to the screen.
// - To draw outside FormPaint (after a click, say), use DrawOnCanvas(): the
//   drawing goes into the canvas and the touched area is shown at once.
// - PaintTo() runs FormPaint onto another painter (a printer page).

#include "WheelDrawing.h"
#include "WheelGeometry.h"

#include <QCursor>
#include <QDialog>
#include <QImage>

#include <array>
#include <cstdint>
#include <functional>

class QFrame;
class QLabel;
class QPushButton;
class QScreen;
class QSoundEffect;

namespace zeltran {

class Session;
class RadioGroup;
struct Forms;

// What the last stimulus took, measured on the steady clock.
struct StimulusTiming {
    bool timed = false;        // false when the stimulus was left standing
    double requested = 0;      // seconds asked for
    double exposure = 0;       // from the flush that showed it to the flush that removed it
    double onsetLatency = 0;   // from the call to the completed flush that showed it
    double onsetFlush = 0;     // cost of that flush
    double eraseCost = 0;      // the flush that removed it
    double eraseAllowance = 0; // part of the interval the wait left for erasing
    bool realtime = false;     // the exposure ran under real-time scheduling
};

class TWheel : public QDialog {
    Q_OBJECT
public:
    TWheel(Session& session, Forms& forms, QWidget* parent = nullptr);
    ~TWheel() override;

    // Controls, by the names the rest of the program uses.
    QLabel* UpRight = nullptr;   // answer window (top right)
    QLabel* DownLeft = nullptr;  // status text
    QLabel* DownRight = nullptr; // target kind and size adjustment
    QLabel* UpLeft = nullptr;    // phase title, then the answer window
    QFrame* Panel1 = nullptr;    // the examiner's option panel
    RadioGroup* rgCursors = nullptr;
    RadioGroup* rgTarget = nullptr;
    QPushButton* btSave = nullptr;
    QSoundEffect* MediaPlayer1 = nullptr; // the warning tone, once opened

    // The screen the subject faces: the test screen's. A full-screen wheel
    // window covers the whole of it.
    QScreen* subjectScreen() const;

    // True for the test screen itself (the window registered as Forms::Wheel,
    // never a derived wheel window): only it plays the tone and shows
    // tumbling Es and Landolt Cs.
    bool IsTestScreen() const;

    // ---- Geometry. The layout is a plain value; derived windows may set
    // its centre, radius and pointers and then call ComputeScales().
    WheelGeometry& wheelGeometry() { return m_geo; }
    const WheelGeometry& wheelGeometry() const { return m_geo; }
    void ComputeGeometry();
    void ComputeScales();
    void SetPointers(uint8_t count, double start);
    int LetterSize(QPoint p) const;
    QPoint PolarToPixel(double direction, double eccentricity) const;
    PolarPos PixelToPolar(QPoint p) const;
    PolarPos NodeToPolar(int spoke, int ring) const;
    TGridPoint PixelToNode(QPoint p) const;
    QPoint RotatePoint(int x, int y, double angle) const;
    bool PointerOverlap(QPoint p) const;
    double PointerDistance(QPoint p) const;
    void ComputeMinSizeAdjust();
    // The test screen laid out for the whole of its screen, shown or not (it
    // opens full screen). When its scale (pixels per minute of arc) is not
    // the one the smallest usable size adjustment was worked out for, that
    // is worked out anew: at start-up, and after a new test field or grid.
    void LayOutForItsScreen();

    // ---- Colours. BackColor is the field; the window colour is the surround.
    QColor BackColor() const { return m_backColor; }
    void SetBackColor(const QColor& c) { m_backColor = c; }
    QColor WindowColor() const { return m_windowColor; }
    void SetWindowColor(const QColor& c); // takes effect at the next FormPaint
    FieldColors Colors() const;

    // ---- Drawing (onto the current target: FormPaint's painter, or the
    // canvas with the touched area shown at once).
    void PaintField();
    void ClearField();
    void DrawPointers();
    void RotatePointers(double step);
    void DrawFixation(bool on);
    // One stimulus centred at p, size pixels high, in colour. A negative
    // duration leaves it drawn; any other removes it after that many seconds,
    // restoring the area exactly. On the test screen the tone plays first,
    // and a letter takes the shape of the stimulus type; a word is always
    // written in the window's font.
    void ShowStimulus(const QString& text, QPoint p, const QColor& colour, double duration,
                      double size, bool word = false);
    QString SpaceLetters(const QString& text) const;
    void SetStatus(const QString& text);
    // Height of the last stimulus in millimetres on the screen (0 uncalibrated).
    double LetterSizeMM() const { return m_letterSizeMM; }
    // Timing of the last stimulus, for the trial loop.
    const StimulusTiming& LastStimulusTiming() const { return m_timing; }
    // Interval the last timed stimulus was on the screen, in seconds (−1 when
    // the last one was left standing).
    double LastExposure() const { return m_timing.timed ? m_timing.exposure : -1.0; }

    // ---- Canvas.
    const QImage& canvas() const { return m_canvas; }
    // The current drawing target: FormPaint's painter, DrawOnCanvas's
    // painter; nullptr elsewhere.
    QPainter* Canvas() const { return m_painter; }
    void Invalidate();
    void Repaint();
    void PaintTo(QPainter& painter);
    // Draws outside FormPaint: into the canvas, then shows area (the whole
    // window when empty) at once. Inside FormPaint it draws on its painter.
    void DrawOnCanvas(const std::function<void(QPainter&)>& draw, const QRect& area = {});
    // Shows an area of the canvas on the screen now and waits until the
    // display has it.
    void FlushCanvas(const QRect& area);

    // ---- Tone and cursors.
    // Opens "MySine.wav" of the working folder; any failure is ignored.
    void OpenTone();
    void PlayTone();
    // The cursor chosen in rgCursors: one dot, two dots or the arrow.
    void ApplyCursorChoice();
    QCursor DotCursor(int dots) const;

    // Text colour of a corner label.
    static void SetLabelColor(QLabel* label, const QColor& colour);

protected:
    // Window events (virtual for the derived windows).
    virtual void FormShow();
    virtual void FormPaint();
    virtual void FormResize();

    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

    Session& m_session;
    Forms& m_forms;

private slots:
    void rgCursorsClick();

private:
    void FormCreate();
    void createControls();
    void placeLabels();
    void ensureCanvas();
    void redrawCanvas();
    void readyCanvas();
    QRect deviceRect(const QRect& r) const;
    StimulusShape stimulusShape(bool word) const;
    double eraseAllowance(double onsetFlush) const;

    WheelGeometry m_geo;
    QColor m_backColor;
    QColor m_windowColor;
    QImage m_canvas;
    bool m_canvasDirty = true;
    QPainter* m_painter = nullptr;
    bool m_syncWithServer = false;
    double m_letterSizeMM = 0;
    double m_minSizeScale = 0; // PxPerArcmin of the last ComputeMinSizeAdjust
    StimulusTiming m_timing;
    // Recent costs of removing a stimulus, for the wait's allowance.
    std::array<double, 9> m_eraseCosts{};
    int m_eraseCount = 0; // how many of them are filled
    int m_eraseNext = 0;
};

} // namespace zeltran
