/*
 * Adapts the test screen window (Forms::Wheel) to the trial engine's SubjectScreen interface,
 * mostly by forwarding geometry, label and drawing calls to TWheel. A run goes prepareRun,
 * showRun, then runModal, and finally closeRun. While runModal's exec is running, m_modal is true
 * and the event filter hands left clicks and key presses to FormMouseDown and FormKeyDown. Those
 * pass them to the engine and reject the dialog when the engine reports an escape. Every method
 * that goes through wheel() needs Forms::Wheel to be set.
 */
#include "WheelScreen.h"

#include "CursorCount.h"
#include "Forms.h"
#include "RadioGroup.h"
#include "Session.h"
#include "SharedRoutines.h"
#include "TModalWord.h"
#include "TTestForm.h"
#include "TVeriParam.h"
#include "TWheel.h"
#include "TrialEngine.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>

namespace zeltran {

WheelScreen::WheelScreen(Session& session, Forms& forms, QObject* parent)
    : QObject(parent), m_session(session), m_forms(forms) {}

WheelScreen::~WheelScreen() {
    // The filter is removed only if prepareRun installed it and the window still exists.
    if (m_filterInstalled && m_forms.Wheel)
        m_forms.Wheel->removeEventFilter(this);
}

TWheel& WheelScreen::wheel() const {
    return *m_forms.Wheel;
}

void WheelScreen::prepareRun() {
    TWheel& w = wheel();
    // The filter and the rgTarget connection are made once; a second connect would run
    // rgTargetClick twice per click.
    if (!m_filterInstalled) {
        w.installEventFilter(this);
        connect(w.rgTarget, &RadioGroup::itemClicked, this, &WheelScreen::rgTargetClick);
        m_filterInstalled = true;
    }
    // Each run starts with the option panel closed and the first cursor choice applied.
    w.Panel1->hide();
    w.rgCursors->SetItemIndex(0);
    w.ApplyCursorChoice();
    if (m_forms.VeriParam)
        w.rgTarget->SetItemIndex(m_forms.VeriParam->target());
    if (m_forms.ModalWord && m_forms.ModalWord->OneWord)
        m_forms.ModalWord->OneWord->clear();
}

void WheelScreen::setUpLeft(const QString& text, QRgb colour) {
    TWheel::SetLabelColor(wheel().UpLeft, QColor::fromRgb(colour));
    wheel().UpLeft->setText(text);
    // repaint() draws the label at once, so the text appears even while the caller has not yet
    // returned to the event loop.
    wheel().UpLeft->repaint();
}

void WheelScreen::setUpRight(const QString& text, QRgb colour) {
    TWheel::SetLabelColor(wheel().UpRight, QColor::fromRgb(colour));
    wheel().UpRight->setText(text);
    wheel().UpRight->repaint();
}

void WheelScreen::setStatus(const QString& text) {
    wheel().SetStatus(text);
    wheel().DownLeft->repaint();
    wheel().DownRight->repaint();
}

QRgb WheelScreen::backColor() const {
    return GrayColor(m_session, m_session.myBackgrInd);
}

int WheelScreen::targetItem() const {
    return wheel().rgTarget->ItemIndex();
}

void WheelScreen::showRun() {
    TWheel& w = wheel();
    // While a phase runs the subject sees nothing but the test screen. Shown
    // modally, it is not blocked by the examiner's windows (the test-mode
    // window waits modally behind it), so it takes the keyboard focus, and a
    // window manager keeps a focused full-screen window above its panels
    // and every other window. (A modality takes effect at the next showing.)
    if (!w.isVisible())
        w.setWindowModality(Qt::ApplicationModal);
    w.show();
    w.raise();
    w.activateWindow();
    // The screen is drawn before the first prompt waits.
    QApplication::processEvents();
}

void WheelScreen::runModal() {
    m_modal = true;
    // exec blocks until the dialog is accepted or rejected; for that whole time m_modal lets the
    // event filter act.
    wheel().exec();
    m_modal = false;
}

void WheelScreen::closeRun() {
    TWheel& w = wheel();
    if (w.isVisible())
        w.hide();
    // The window is non-modal outside a run; showRun sets the modality again before the next
    // showing while the window is hidden.
    w.setWindowModality(Qt::NonModal);
}

QPoint WheelScreen::centre() const {
    return QPoint(wheel().wheelGeometry().CX, wheel().wheelGeometry().CY);
}
int WheelScreen::radius() const {
    return wheel().wheelGeometry().R;
}
QPoint WheelScreen::nodePixel(TGridPoint node) const {
    return wheel().wheelGeometry().NodePixel(node.Spoke, node.Ring);
}
int WheelScreen::letterSize(QPoint p) const {
    return wheel().LetterSize(p);
}
int WheelScreen::baseLetterPx() const {
    return wheel().wheelGeometry().BaseLetterPx;
}

TrialPosition WheelScreen::nodeToPolar(TGridPoint node) const {
    const PolarPos p = wheel().NodeToPolar(node.Spoke, node.Ring);
    return {p.Direction, p.Eccentric};
}

TrialPosition WheelScreen::pixelToPolar(QPoint pt) const {
    const PolarPos p = wheel().PixelToPolar(pt);
    return {p.Direction, p.Eccentric};
}

bool WheelScreen::pointerOverlap(QPoint p) const {
    return wheel().PointerOverlap(p);
}
double WheelScreen::pointerSpacing() const {
    return wheel().wheelGeometry().PointerSpacing;
}
void WheelScreen::rotatePointers(double step) {
    wheel().RotatePointers(step);
}

void WheelScreen::setPointers(int count, double start) {
    // The count is narrowed to uint8_t, and Invalidate lets FormPaint redraw the new pointers
    // asynchronously.
    wheel().SetPointers(uint8_t(count), start);
    wheel().Invalidate();
}

ShownStimulus WheelScreen::showStimulus(const QString& text, QPoint p, QRgb colour, double seconds,
                                        int sizePx, bool word) {
    TWheel& w = wheel();
    // Spaced letters are drawn, but the returned record keeps the caller's unspaced text.
    w.ShowStimulus(w.SpaceLetters(text), p, QColor::fromRgb(colour), seconds, sizePx, word);
    ShownStimulus s;
    s.text = text;
    s.word = word;
    s.at = p;
    s.sizePx = sizePx;
    s.letterSizeMM = w.LetterSizeMM();
    const double pxPerArcmin = w.wheelGeometry().PxPerArcmin;
    // Converts the height to minutes of arc: 30 px at 2 px per arcmin gives 15. With no scale it
    // gives 0, which avoids a division by zero.
    s.sizeArcmin = pxPerArcmin > 0 ? sizePx / pxPerArcmin : 0.0;
    const PolarPos polar = w.PixelToPolar(p);
    s.direction = polar.Direction;
    s.eccentricity = polar.Eccentric;
    return s;
}

void WheelScreen::clearField() {
    wheel().ClearField();
}
void WheelScreen::repaintField() {
    wheel().Repaint();
}
void WheelScreen::setCursorCount(int count) {
    SetCursorCount(count);
}

void WheelScreen::togglePanel() {
    TWheel& w = wheel();
    if (w.Panel1->isVisible()) {
        w.Panel1->hide();
        w.ApplyCursorChoice();
    } else {
        w.Panel1->show();
        w.Panel1->raise();
        w.setCursor(Qt::ArrowCursor);
    }
}

void WheelScreen::FormMouseDown(QPoint at) {
    if (wheel().Panel1->isVisible()) {
        togglePanel(); // a click beside the open panel closes it, as Ctrl does
        return;
    }
    // Clicks become trials only with an engine set and during a modal Manual run.
    if (!m_engine || !m_modal)
        return;
    // Rejecting the dialog ends runModal's exec, which closes the run.
    if (m_engine->ManualTrial(at) == TrialEngine::ClickResult::Escaped)
        wheel().reject();
}

void WheelScreen::FormKeyDown(KeyPress key) {
    // Ctrl only toggles the panel and never reaches the engine.
    if (key.key == vk::Control) {
        togglePanel();
        return;
    }
    // A true result from the engine means the key ends the run.
    if (m_engine && m_engine->ScreenKeyDown(key))
        wheel().reject();
}

void WheelScreen::rgTargetClick(int item) {
    TWheel& w = wheel();
    // The chosen target is copied to VeriParam and to TestForm's RadioGroup1 so all three agree;
    // then the subject's cursor returns and the panel closes.
    w.SetStatus(QStringLiteral("Click the mouse"));
    if (m_forms.VeriParam)
        m_forms.VeriParam->setTarget(item);
    if (m_forms.TestForm)
        m_forms.TestForm->RadioGroup1->SetItemIndex(item);
    w.ApplyCursorChoice();
    w.Panel1->hide();
}

bool WheelScreen::eventFilter(QObject* watched, QEvent* event) {
    // Outside a Manual run, or for objects other than the test screen, events pass on unchanged.
    if (!m_modal || watched != m_forms.Wheel)
        return QObject::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* me = static_cast<QMouseEvent*>(event);
        if (me->button() == Qt::LeftButton)
            FormMouseDown(me->position().toPoint());
        // Presses of any button are consumed; only the left button leads to a trial.
        return true;
    }
    case QEvent::KeyPress: {
        auto* ke = static_cast<QKeyEvent*>(event);
        FormKeyDown(KeyPressFromQt(ke->key(), ke->modifiers()));
        return true; // Esc is handled above, not by the dialog's own rule
    }
    case QEvent::Close:
        // Closed by the window system (Alt+F4): the run ends as on Esc.
        m_session.Escaped = true;
        // Returning false lets the close go ahead; only the Escaped flag is set here.
        return false;
    default:
        return QObject::eventFilter(watched, event);
    }
}

} // namespace zeltran
