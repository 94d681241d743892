#include "TViewForm.h"

#include "DataBase.h"
#include "Forms.h"
#include "ReportActions.h"
#include "Session.h"
#include "SharedRoutines.h"
#include "TChoosFrm.h"
#include "TDBLoadForm.h"
#include "TMainForm.h"

#include <QAction>
#include <QLabel>
#include <QMenuBar>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace zeltran {

TViewForm::TViewForm(Session& session, Forms& forms, QWidget* parent)
    : QDialog(parent), m_session(session), m_forms(forms) {
    setObjectName(QStringLiteral("ViewForm"));
    setWindowTitle(QStringLiteral("Viewing available test phases"));
    setModal(true);

    MainMenu1 = new QMenuBar(this);
    MainMenu1->setObjectName(QStringLiteral("MainMenu1"));
    // Plain entries of the bar, as on a small tool window.
    MainMenu1->setNativeMenuBar(false);
    const auto add = [this](const char* text, const char* name) {
        QAction* a = MainMenu1->addAction(QString::fromUtf8(text));
        a->setObjectName(QString::fromLatin1(name));
        return a;
    };
    Manual1 = add("Manual", "Manual1");
    Global1 = add("Global", "Global1");
    Local1 = add("Local", "Local1");
    Thresholding1 = add("Thresholding", "Thresholding1");
    Bywords1 = add("By words", "Bywords1");
    Savethistest1 = add("Save data", "Savethistest1");
    SaveReport1 = add("Save Report as PDF\u2026", "SaveReport1");

    auto* layout = new QVBoxLayout(this);
    layout->setMenuBar(MainMenu1);
    m_hint = new QLabel(QStringLiteral("Choose a phase of the test to see its results."), this);
    m_hint->setObjectName(QStringLiteral("lbHint"));
    m_hint->setAlignment(Qt::AlignCenter);
    layout->addWidget(m_hint);
    resize(620, 70);

    connect(Manual1, &QAction::triggered, this, &TViewForm::Manual1Click);
    connect(Global1, &QAction::triggered, this, &TViewForm::Global1Click);
    connect(Local1, &QAction::triggered, this, &TViewForm::Local1Click);
    connect(Thresholding1, &QAction::triggered, this, &TViewForm::Thresholding1Click);
    connect(Bywords1, &QAction::triggered, this, &TViewForm::Bywords1Click);
    connect(Savethistest1, &QAction::triggered, this, &TViewForm::Savethistest1Click);
    connect(SaveReport1, &QAction::triggered, this, &TViewForm::SaveReport1Click);
}

void TViewForm::showEvent(QShowEvent* event) {
    FormShow();
    FormPaint();
    QDialog::showEvent(event);
    // Over the retrieve window it overlaps, also without a window manager.
    QTimer::singleShot(0, this, [this] { raise(); });
}

void TViewForm::paintEvent(QPaintEvent* event) {
    FormPaint();
    QDialog::paintEvent(event);
}

void TViewForm::FormShow() {
    // Just above the retrieve window, overlapping it by 10 pixels.
    if (const QWidget* load = m_forms.DBLoadForm) {
        const QRect r = load->frameGeometry();
        move(r.left() + 10, std::max(0, r.top() - frameGeometry().height() + 10));
    }
}

void TViewForm::FormPaint() {
    const TestRecord& rec = m_session.rec;
    QAction* const items[NumPhases] = {Manual1, Global1, Local1, Thresholding1, Bywords1};
    for (int p = 0; p < NumPhases; ++p) {
        const bool on = rec.PhaseTrialCount[p] > 0;
        if (items[p]->isEnabled() != on)
            items[p]->setEnabled(on);
    }
    const bool any = AnyTrials(m_session);
    if (Savethistest1->isEnabled() != any)
        Savethistest1->setEnabled(any);
    if (SaveReport1->isEnabled() != any)
        SaveReport1->setEnabled(any);
}

void TViewForm::SaveReport1Click() {
    SaveReportAsPdf(this, m_session, m_forms);
}

void TViewForm::ShowPhaseResults(int phase) {
    TChoosFrm* map = m_forms.ChoosFrm;
    if (!map || phase < 0 || phase >= NumPhases)
        return;
    // The Manual phase is drawn on the labelled wheel; stored phases are
    // seen as the specialist sees them.
    m_session.ManualMode = phase == PhaseManual;
    map->rbDctr->setChecked(true);
    map->SetPointers(8, M_PI / 8);
    map->PrepareResults(phase, NoPoint);
    if (phase < PhaseThreshold) {
        // Over the windows it was opened from, also without a window manager.
        QTimer::singleShot(0, map, [map] { map->raise(); });
        map->exec();
    } else {
        // Showing the map fills the information lines the table takes over.
        map->show();
        map->close();
        map->btTableClick();
    }
    update();
}

void TViewForm::Manual1Click() {
    ShowPhaseResults(PhaseManual);
}
void TViewForm::Global1Click() {
    ShowPhaseResults(PhaseGlobal);
}
void TViewForm::Local1Click() {
    ShowPhaseResults(PhaseLocal);
}
void TViewForm::Thresholding1Click() {
    ShowPhaseResults(PhaseThreshold);
}
void TViewForm::Bywords1Click() {
    ShowPhaseResults(PhaseWords);
}

void TViewForm::Savethistest1Click() {
    // Through the front panel: a waiting import is stored as the import,
    // and no test is stored without its subject.
    if (m_forms.MainForm)
        m_forms.MainForm->StoreHeldTest();
    else if (m_forms.Db)
        m_forms.Db->StoreTest();
    if (m_forms.MainForm) {
        m_forms.MainForm->RefreshSubjectForm();
        m_forms.MainForm->updateDerivedState();
    }
    close();
}

} // namespace zeltran
