#pragma once
// The test screen as the trial engine sees it, and the test screen's own
// events during a Manual run: each click inside the disc is one trial, and
// the keys F1, Esc, Alt+F4, Insert, Ctrl and Pause act on the screen.

#include "SubjectScreen.h"
#include "VirtualKeys.h"

#include <QObject>

#include <functional>

namespace zeltran {

class Session;
class TWheel;
class TrialEngine;
struct Forms;

class WheelScreen : public QObject, public SubjectScreen {
    Q_OBJECT
public:
    WheelScreen(Session& session, Forms& forms, QObject* parent = nullptr);
    ~WheelScreen() override;

    // The engine that runs the Manual trials of the clicks.
    void setEngine(TrialEngine* engine) { m_engine = engine; }
    // True while the screen is shown modally for a Manual run.
    bool isManualRun() const { return m_modal; }

    void prepareRun() override;
    void setUpLeft(const QString& text, QRgb colour) override;
    void setUpRight(const QString& text, QRgb colour) override;
    void setStatus(const QString& text) override;
    QRgb backColor() const override;
    int targetItem() const override;
    void showRun() override;
    void runModal() override;
    void closeRun() override;
    QPoint centre() const override;
    int radius() const override;
    QPoint nodePixel(TGridPoint node) const override;
    int letterSize(QPoint p) const override;
    int baseLetterPx() const override;
    TrialPosition nodeToPolar(TGridPoint node) const override;
    TrialPosition pixelToPolar(QPoint p) const override;
    bool pointerOverlap(QPoint p) const override;
    double pointerSpacing() const override;
    void rotatePointers(double step) override;
    void setPointers(int count, double start) override;
    ShownStimulus showStimulus(const QString& text, QPoint p, QRgb colour, double seconds,
                               int sizePx, bool word) override;
    void clearField() override;
    void repaintField() override;
    void setCursorCount(int count) override;

    // The test screen's events.
    void FormMouseDown(QPoint at);
    void FormKeyDown(KeyPress key);
    void rgTargetClick(int item);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TWheel& wheel() const;
    void togglePanel();

    Session& m_session;
    Forms& m_forms;
    TrialEngine* m_engine = nullptr;
    bool m_modal = false;
    bool m_filterInstalled = false;
};

} // namespace zeltran
