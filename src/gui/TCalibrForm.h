#pragma once
// Screen calibration: the wheel's disc exactly as the test screen lays it
// out, with red arrows along two diameters. The examiner measures the disc
// on the glass and types its diameter; the viewing distance follows.

#include "TWheel.h"

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace zeltran {

class TCalibrForm : public TWheel {
    Q_OBJECT
public:
    TCalibrForm(Session& session, Forms& forms, QWidget* owner = nullptr);

    // Creates the window, shows it modally and releases it when it closes.
    static int execute(Session& session, Forms& forms, QWidget* owner);

    QLabel* MeasurePrompt = nullptr;
    QLineEdit* Measure = nullptr;
    QGroupBox* GroupBox1 = nullptr;
    QPushButton* btOK = nullptr;
    QPushButton* btHelp = nullptr;

public slots:
    // Escape does not close the window: only a usable diameter does.
    void reject() override {}

protected:
    void FormShow() override;
    void FormPaint() override;
    void FormResize() override;
    void closeEvent(QCloseEvent* event) override;
    // Keys and clicks on the window itself do nothing here.
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private slots:
    void btOKClick();
    void btHelpClick();

private:
    // Whether the window may close; says why not.
    bool FormClose();
};

} // namespace zeltran
