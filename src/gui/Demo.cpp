#include "Demo.h"

#include "Forms.h"
#include "Session.h"
#include "SharedRoutines.h"
#include "TMainForm.h"
#include "TTestForm.h"
#include "TVeriParam.h"
#include "WheelGeometry.h"

#include <QPointer>
#include <QPushButton>
#include <QTime>
#include <QTimer>
#include <QtMath>

#include <cmath>

namespace zeltran {

DemoCalibration PrepareDemoSession(Session& s, int width, int height, double pixelPitchMm) {
    DemoCalibration old;
    s.LastName = QStringLiteral("Demo");
    s.FirstName = QStringLiteral("Subject");
    s.PersIndex = 0;
    s.NameChosen = false;
    WheelGeometry g;
    g.ComputeGeometry(s, width, height);
    if (!(s.WheelDiam > 0) && pixelPitchMm > 0 && g.R > 0) {
        old.provisional = true;
        old.WheelDiam = s.WheelDiam;
        old.ViewerDist = s.ViewerDist;
        s.WheelDiam = float(2 * g.R * pixelPitchMm / 10);
        s.ViewerDist = float(s.WheelDiam / 2 / std::tan(qDegreesToRadians(double(s.WheelAngl))));
    }
    // As when a subject is chosen and Start is pressed.
    g.ComputeMinSizeAdjust(s);
    s.TestSizeAdjust = s.SizeAdjust;
    s.Distance = s.ViewerDist;
    s.ManualMode = false;
    return old;
}

void RunDemo(Session& s, Forms& forms, const DemoOptions& options,
             const DemoCalibration& calibration) {
    TTestForm* form = forms.TestForm;
    if (!form)
        return;
    if (forms.MainForm)
        forms.MainForm->RefreshSubjectForm();
    // The maps list the parameters from the parameters window's grid.
    if (forms.VeriParam)
        forms.VeriParam->UpdateParamGrid();
    s.TestStartTime = QTime::currentTime().msecsSinceStartOfDay() / 86400000.0;
    form->startDemo(options.subject, options.seed, options.lookMs);
    // The provisional calibration goes back however the demo ends: also
    // when the program is closed in the middle of it, before Session.ini
    // is written.
    const auto giveBack = [&s, calibration] {
        if (calibration.provisional) {
            s.WheelDiam = calibration.WheelDiam;
            s.ViewerDist = calibration.ViewerDist;
        }
    };
    QPointer<TMainForm> panel(forms.MainForm);
    if (panel)
        panel->setGiveBack(giveBack);
    QPointer<TTestForm> guard(form);
    QTimer::singleShot(options.startDelayMs, form, [guard] {
        if (guard && guard->isVisible())
            guard->btAll4->click();
    });
    form->exec();
    if (panel)
        panel->setGiveBack(nullptr);
    giveBack();
}

} // namespace zeltran
