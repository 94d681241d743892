#pragma once
// What the subject sees: the test screen as the trial loop drives it. The
// full-screen window is one implementation, the in-memory screen of the
// headless runs another.

#include "Session.h"

#include <QPoint>
#include <QRgb>
#include <QString>

namespace zeltran {

// One stimulus as it was drawn: what the engine picked and where, and what
// the screen made of it (its height in pixels, millimetres and minutes of
// arc, and the place in degrees).
struct ShownStimulus {
    int phase = 0;
    int trial = 0;
    QString text;  // as picked, before the letters are spaced
    int first = 0; // the stimulus range it was picked from
    int last = 0;
    QPoint at;
    int sizePx = 0;
    double letterSizeMM = 0;
    double sizeArcmin = 0;
    float direction = 0;    // degrees counter-clockwise from the right
    float eccentricity = 0; // degrees from fixation
    int stimType = StimSloan;
    bool word = false;   // a word of Stimuli.ini, drawn as a word whatever the type
    bool foveal = false; // a foveal catch trial of the Global phase
};

class SubjectScreen {
public:
    virtual ~SubjectScreen() = default;

    // The screen's own part of readying a run: option panel hidden, the
    // one-dot cursor, the target kind taken from the parameters window and
    // the word prompt cleared.
    virtual void prepareRun() = 0;
    virtual void setUpLeft(const QString& text, QRgb colour) = 0;
    virtual void setUpRight(const QString& text, QRgb colour) = 0;
    // The status line; the screen adds the target kind and size adjustment.
    virtual void setStatus(const QString& text) = 0;
    virtual QRgb backColor() const = 0;
    // 0 Letter, 1 Word: the kind of stimulus of a Manual trial.
    virtual int targetItem() const = 0;

    // Shows the screen without blocking (the automatic phases).
    virtual void showRun() = 0;
    // Shows the screen modally until it is closed (Manual: the trials are
    // the clicks, which the screen hands to the engine).
    virtual void runModal() = 0;
    virtual void closeRun() = 0;

    // Geometry of the wheel as laid out on this screen.
    virtual QPoint centre() const = 0;
    virtual int radius() const = 0;
    virtual QPoint nodePixel(TGridPoint node) const = 0;
    virtual int letterSize(QPoint p) const = 0;
    virtual int baseLetterPx() const = 0;
    virtual TrialPosition nodeToPolar(TGridPoint node) const = 0;
    virtual TrialPosition pixelToPolar(QPoint p) const = 0;

    // Fixation pointers.
    virtual bool pointerOverlap(QPoint p) const = 0;
    virtual double pointerSpacing() const = 0;
    virtual void rotatePointers(double step) = 0;
    virtual void setPointers(int count, double start) = 0;

    // Flashes a stimulus (the warning tone first) for the given seconds at
    // p with a letter height of sizePx pixels, and reports what was drawn. A
    // word is drawn as a word in the word face; a letter takes the shape of
    // the stimulus type (a Sloan letter, a tumbling E or a Landolt C).
    virtual ShownStimulus showStimulus(const QString& text, QPoint p, QRgb colour, double seconds,
                                       int sizePx, bool word) = 0;
    // Word stimuli of the Manual mode: the pointers go before the word and
    // return after it.
    virtual void clearField() = 0;
    virtual void repaintField() = 0;
    // The mouse cursor's display count (-1 hidden, 0 shown).
    virtual void setCursorCount(int count) = 0;
};

} // namespace zeltran
