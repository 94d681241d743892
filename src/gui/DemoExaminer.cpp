/*
 * Stands in for the examiner during the demo. stimulusShown asks the simulated subject for its
 * report and marks an answer as due. The next waitKey or waitWord arms timers that type that
 * report, or a Return, into whichever prompt is waiting, then hands over to the real examiner's
 * same call. Each wait clears the due flag, so a later wait types only Return. Showing a map or
 * table likewise arms timers that click a node and close the window before handing over to the
 * real examiner.
 */
#include "DemoExaminer.h"

#include "Forms.h"
#include "PromptExaminer.h"
#include "Session.h"
#include "SimulatedObserver.h"
#include "TChoosFrm.h"
#include "TModalKey.h"
#include "TModalWord.h"
#include "TTablForm.h"
#include "TWheel.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

#include <algorithm>

namespace zeltran {

namespace {

// Direction answers are typed with the arrows, as an examiner would.
int qtKeyForReport(QChar c, int stimType) {
    // Arrow keys are used only for stimuli other than Sloan letters; with Sloan, U, L, D and R are
    // typed as letters.
    if (stimType != StimSloan) {
        switch (c.unicode()) {
        case 'U':
            return Qt::Key_Up;
        case 'L':
            return Qt::Key_Left;
        case 'D':
            return Qt::Key_Down;
        case 'R':
            return Qt::Key_Right;
        default:
            break;
        }
    }
    // Both '/' and a blank report are typed as Space.
    if (c == QLatin1Char('/') || c == QLatin1Char(' '))
        return Qt::Key_Space;
    // Any other character is upper-cased and turned into a Qt key.
    return QtKeyFromVirtual(uint16_t(c.toUpper().unicode()));
}

// A left-button press followed by a release at the same point, given in widget and screen
// coordinates.
void click(QWidget* w, QPoint at) {
    const QPointF local(at);
    const QPointF global(w->mapToGlobal(at));
    QMouseEvent press(QEvent::MouseButtonPress, local, global, Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(w, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, local, global, Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(w, &release);
}

} // namespace

DemoExaminer::DemoExaminer(Session& session, Forms& forms, PromptExaminer& real,
                           SimulatedObserver& subject, QObject* parent)
    : QObject(parent), m_session(session), m_forms(forms), m_real(real), m_subject(subject) {}

// Never inside the prompt's 50 ms lock-out, where a key would be lost.
int DemoExaminer::pause() {
    // At least 120 ms, whatever pause the subject asks for.
    return std::max(m_subject.answerPauseMs(), 120);
}

void DemoExaminer::postKey(int qtKey, const QString& text) {
    // The word prompt wins when it is prompting; otherwise the key prompt is tried.
    TModalKey* prompt = m_forms.ModalWord && m_forms.ModalWord->isPrompting()
                            ? static_cast<TModalKey*>(m_forms.ModalWord)
                            : m_forms.ModalKey;
    if (!prompt || !prompt->isPrompting())
        return; // the examiner answered first
    // Keys go to the focused widget, else to the visible wheel, else to the prompt itself.
    QWidget* target = QApplication::focusWidget();
    if (!target)
        target = m_forms.Wheel && m_forms.Wheel->isVisible() ? static_cast<QWidget*>(m_forms.Wheel)
                                                             : prompt;
    QKeyEvent press(QEvent::KeyPress, qtKey, Qt::NoModifier, text);
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, qtKey, Qt::NoModifier, text);
    QApplication::sendEvent(target, &release);
}

void DemoExaminer::stimulusShown(const ShownStimulus& shown) {
    m_report = m_subject.respond(m_session, shown);
    m_stimType = shown.stimType;
    m_answerDue = true;
}

KeyPress DemoExaminer::waitKey(bool paused) {
    int key = Qt::Key_Return;
    QString text = QStringLiteral("\r");
    // With no answer due or an empty report, a Return is typed.
    if (m_answerDue && !m_report.isEmpty()) {
        key = qtKeyForReport(m_report.front(), m_stimType);
        text = key == Qt::Key_Space ? QStringLiteral(" ") : m_report.left(1);
    }
    m_answerDue = false;
    // Before a phase the examiner takes a moment longer.
    const int wait = key == Qt::Key_Return ? 3 * pause() : pause();
    // The timer is armed before the real call, so it can fire once the real prompt is waiting.
    QTimer::singleShot(wait, this, [this, key, text] { postKey(key, text); });
    return m_real.waitKey(paused);
}

WordReply DemoExaminer::waitWord(int phase) {
    // A "/" report, or no answer due, types no letters, only the final Return.
    const QString word =
        m_answerDue && m_report != QLatin1String("/") ? m_report.toLower() : QString();
    m_answerDue = false;
    int at = pause();
    // Letters follow 120 ms apart, and Return 200 ms after the last. For "cat" with a 120 ms
    // pause: c at 120, a at 240, t at 360, Return at 680 ms.
    for (QChar c : word) {
        QTimer::singleShot(at, this, [this, c] {
            postKey(QtKeyFromVirtual(uint16_t(c.toUpper().unicode())), QString(c));
        });
        at += 120;
    }
    QTimer::singleShot(at + 200, this, [this] { postKey(Qt::Key_Return, QStringLiteral("\r")); });
    return m_real.waitWord(phase);
}

void DemoExaminer::showResultsMap(MapState& map, bool pick, std::optional<float> suggestion) {
    TChoosFrm* m = m_forms.ChoosFrm;
    if (m) {
        // The guard turns to null if the map window is destroyed before a timer fires.
        QPointer<TChoosFrm> guard(m);
        if (pick) {
            QTimer::singleShot(lookMs, this, [this, guard] {
                if (!guard || !guard->isVisible())
                    return;
                const TGridPoint node = m_subject.pickNode(m_session, guard->Map);
                // A node with spoke 0 or less is not clicked.
                if (node.Spoke > 0)
                    click(guard, guard->wheelGeometry().NodePixel(node.Spoke, node.Ring));
            });
        }
        // With a pick, the map closes 1500 ms after the click time, so 4000 ms by default.
        QTimer::singleShot(pick ? lookMs + 1500 : lookMs, this, [guard] {
            if (guard && guard->isVisible())
                guard->btClose->click();
        });
    }
    m_real.showResultsMap(map, pick, suggestion);
}

void DemoExaminer::openResultsTable(MapState& map) {
    // After twice lookMs, only a results table that is the active modal window is closed.
    QTimer::singleShot(2 * lookMs, this, [] {
        if (auto* table = qobject_cast<TTablForm*>(QApplication::activeModalWidget()))
            table->reject();
    });
    m_real.openResultsTable(map);
}

void DemoExaminer::showHelp(const QString& file) {
    m_real.showHelp(file);
}
void DemoExaminer::beep() {
    m_real.beep();
}

} // namespace zeltran
