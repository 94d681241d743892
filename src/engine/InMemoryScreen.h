#pragma once
// A test screen that draws nothing: it lays the wheel out for a given client
// size, answers the geometry questions of the trial loop, and records what
// it was asked to show. Headless runs and the engine's tests use it.

#include "SubjectScreen.h"
#include "WheelGeometry.h"

#include <QList>
#include <QString>

#include <functional>

namespace zeltran {

class InMemoryScreen : public SubjectScreen {
public:
    explicit InMemoryScreen(Session& s, int width = 1920, int height = 1080);

    // Lays the wheel out again (after the grid or the test field changed).
    void layout(int width, int height);
    const WheelGeometry& geometry() const { return m_geom; }

    void prepareRun() override;
    void setUpLeft(const QString& text, QRgb colour) override;
    void setUpRight(const QString& text, QRgb colour) override;
    void setStatus(const QString& text) override;
    QRgb backColor() const override;
    int targetItem() const override { return m_target; }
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
    void clearField() override { ++fieldClears; }
    void repaintField() override { ++fieldRepaints; }
    void setCursorCount(int count) override { cursorCount = count; }

    // The target kind chosen in the parameters window (0 Letter, 1 Word),
    // which every run takes over.
    int ParamTarget = 0;
    void setTargetItem(int item) { m_target = item; }

    // Runs while the screen is shown modally (the Manual clicks).
    std::function<void()> modalDriver;

    // What the screen showed.
    QString UpLeft, UpRight, DownLeft, DownRight;
    QRgb UpLeftColour = 0, UpRightColour = 0;
    QList<QString> statusHistory;
    QList<ShownStimulus> shown;
    int runsShown = 0;
    int runsClosed = 0;
    int pointerRotations = 0;
    int fieldClears = 0;
    int fieldRepaints = 0;
    int cursorCount = 0;
    bool isOpen = false;

private:
    Session& m_s;
    WheelGeometry m_geom;
    int m_target = 0;
};

} // namespace zeltran
