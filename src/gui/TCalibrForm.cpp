/*
 * Shows the calibration disc full screen through the TWheel base class and takes the examiner's
 * measured diameter. FormResize lays out the wheel geometry, then centres the entry box in it and
 * fills the box with the session's current diameter. FormPaint paints the field and draws red
 * double-headed arrows across it. OK passes the typed text to AcceptMeasuredDiameter and, on
 * success, has the main window update its derived state. The window closes only when
 * CalibrationUsable holds, whether through OK or through a close request; Escape does nothing.
 */
#include "TCalibrForm.h"

#include "CalibrationRules.h"
#include "Forms.h"
#include "HelpText.h"
#include "MessageBox.h"
#include "Session.h"
#include "THelpForm.h"
#include "TMainForm.h"

#include <QCloseEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPolygon>
#include <QPushButton>

#include <cmath>

namespace zeltran {

TCalibrForm::TCalibrForm(Session& session, Forms& forms, QWidget* owner)
    : TWheel(session, forms, owner) {
    setObjectName(QStringLiteral("CalibrForm"));
    setWindowTitle(QStringLiteral("Calibration"));
    // Frameless, so no title bar takes room from the disc.
    setWindowFlag(Qt::FramelessWindowHint, true);
    // The disc the examiner measures is the one the subject will see: the
    // window covers the test screen's whole screen as the test screen does,
    // not the work area that a maximized window gets beside a panel.
    setWindowState(Qt::WindowFullScreen);
    setModal(true);

    QFont bold = font();
    bold.setBold(true);
    MeasurePrompt = new QLabel(
        QStringLiteral("Please, measure the diameter in cm  and enter the number"), this);
    MeasurePrompt->setObjectName(QStringLiteral("MeasurePrompt"));
    MeasurePrompt->setFont(bold);
    MeasurePrompt->setAlignment(Qt::AlignCenter);
    MeasurePrompt->setAutoFillBackground(true);
    // Sized now so that FormResize can centre the label and entry using their real widths and
    // heights.
    MeasurePrompt->adjustSize();
    Measure = new QLineEdit(this);
    Measure->setObjectName(QStringLiteral("Measure"));
    Measure->setFont(bold);
    Measure->setAlignment(Qt::AlignCenter);
    Measure->setFixedWidth(90);
    Measure->adjustSize();

    GroupBox1 = new QGroupBox(this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    btOK = new QPushButton(QStringLiteral("&OK"), GroupBox1);
    btOK->setObjectName(QStringLiteral("btOK"));
    btOK->setDefault(true);
    btHelp = new QPushButton(QStringLiteral("&Help"), GroupBox1);
    btHelp->setObjectName(QStringLiteral("btHelp"));
    auto* buttons = new QHBoxLayout(GroupBox1);
    buttons->addWidget(btOK);
    buttons->addWidget(btHelp);
    GroupBox1->adjustSize();
    // The OK and Help buttons sit in the top-left corner, away from the disc's centre.
    GroupBox1->move(8, 8);

    connect(btOK, &QPushButton::clicked, this, &TCalibrForm::btOKClick);
    connect(btHelp, &QPushButton::clicked, this, &TCalibrForm::btHelpClick);
}

int TCalibrForm::execute(Session& session, Forms& forms, QWidget* owner) {
    // The window lives on the stack and is destroyed when execute returns. execute returns exec's
    // result, Accepted or Rejected.
    TCalibrForm window(session, forms, owner);
    return window.exec();
}

void TCalibrForm::FormShow() {
    // Field white and surround black, whatever the test's polarity.
    SetBackColor(Qt::white);
    SetWindowColor(Qt::black);
    btOK->setFocus();
}

void TCalibrForm::FormResize() {
    ComputeGeometry();
    const WheelGeometry& g = wheelGeometry();
    // Centres the entry on the wheel's centre, with the prompt just above it. For example, with CX
    // 960, CY 540 and an entry 90 by 30, the entry's corner lands at (915, 525) and the prompt's
    // bottom edge sits at y 525.
    Measure->move(g.CX - Measure->width() / 2, g.CY - Measure->height() / 2);
    MeasurePrompt->move(g.CX - MeasurePrompt->width() / 2,
                        g.CY - Measure->height() / 2 - MeasurePrompt->height());
    // Rewritten on every resize, so text typed but not yet confirmed with OK is replaced.
    Measure->setText(FormatDiameter(m_session.WheelDiam));
    SetBackColor(Qt::white);
    SetWindowColor(Qt::black);
}

void TCalibrForm::FormPaint() {
    SetPointers(8, M_PI / 8);
    // The prompt's background follows the field colour, so the label sits on the disc without a
    // visible box.
    QPalette pal = MeasurePrompt->palette();
    pal.setColor(QPalette::Window, BackColor());
    pal.setColor(QPalette::WindowText, Qt::black);
    MeasurePrompt->setPalette(pal);
    PaintField();

    QPainter* p = Canvas();
    // Without a canvas only the field is painted, with no arrows.
    if (!p)
        return;
    const WheelGeometry& g = wheelGeometry();
    const int cy = g.CY;
    // l and q lie 3 pixels inside the rim, on the horizontal line through the centre. The shapes
    // are two arrowheads, each 19 long and 7 to either side, plus the shaft between them.
    const int l = g.CX - g.R + 3;
    const int q = g.CX + g.R - 3;
    const QList<QList<QPoint>> shapes = {
        {{l + 19, cy - 7}, {l, cy}, {l + 19, cy + 7}},
        {{q - 19, cy - 7}, {q, cy}, {q - 19, cy + 7}},
        {{l, cy}, {q, cy}},
    };
    p->save();
    // The painter's state is saved and restored around this drawing, so the 3-pixel red pen and
    // the smoothing setting do not leak into later drawing.
    p->setRenderHint(QPainter::Antialiasing, false);
    p->setPen(QPen(QColor(255, 0, 0), 3));
    p->setBrush(Qt::NoBrush);
    // Twice: a quarter turn gives the vertical diameter, a half turn the
    // horizontal one.
    for (int k = 1; k <= g.PointerCount / 4; ++k) {
        const double phi = k * 2 * (2 * M_PI / 8);
        for (const QList<QPoint>& shape : shapes) {
            QPolygon line;
            for (const QPoint& pt : shape)
                line << RotatePoint(pt.x(), pt.y(), phi);
            p->drawPolyline(line);
        }
    }
    p->restore();
}

void TCalibrForm::btOKClick() {
    if (AcceptMeasuredDiameter(m_session, Measure->text())) {
        if (m_forms.MainForm)
            m_forms.MainForm->updateDerivedState();
    } else {
        // A rejected entry empties the box so that the examiner types it again.
        Measure->clear();
    }
    // The window ends with Accepted only when FormClose allows it. Otherwise a warning is shown
    // and the window stays open.
    if (FormClose())
        done(Accepted);
}

void TCalibrForm::btHelpClick() {
    ShowHelp(m_session, QString::fromLatin1(HelpFile::Calibration));
}

bool TCalibrForm::FormClose() {
    // Judged from the session alone, not from the text in the entry box.
    if (CalibrationUsable(m_session))
        return true;
    MessageBox::show(QStringLiteral("You must specify correct wheel diameter"),
                     MessageBox::Kind::Warning);
    return false;
}

void TCalibrForm::closeEvent(QCloseEvent* event) {
    // A close request is refused, with the warning shown, until the session has a usable diameter.
    if (!FormClose()) {
        event->ignore();
        return;
    }
    event->accept();
    // An allowed close ends the dialog with Rejected, so execute returns Rejected.
    done(Rejected);
}

void TCalibrForm::keyPressEvent(QKeyEvent* event) {
    // Enter still reaches the default button; Escape reaches reject(), which
    // does nothing here.
    QDialog::keyPressEvent(event);
}

void TCalibrForm::mousePressEvent(QMouseEvent* event) {
    QDialog::mousePressEvent(event);
}

} // namespace zeltran
