#pragma once
// Gray levels and contrast: the examiner picks the stimulus and field gray
// levels, sees them on a sample wheel, enters the measured luminance of each
// level and computes the contrast of the pair.

#include "TWheel.h"

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace zeltran {

class RadioGroup;

class TGrayForm : public TWheel {
    Q_OBJECT
public:
    TGrayForm(Session& session, Forms& forms, QWidget* owner = nullptr);

    // Creates the window, shows it modally and releases it when it closes.
    static int execute(Session& session, Forms& forms, QWidget* owner);

    // Reads the luminance column into GrayLuminance; false when a cell held
    // no number ("Wrong value in cell " was shown).
    bool ReadLuminances();

    // The three columns of 16 rows: level numbers, swatches, luminances.
    QTableWidget* sgNumbers = nullptr;
    QTableWidget* DrawGrid1 = nullptr;
    QTableWidget* StringGrid1 = nullptr;
    RadioGroup* What = nullptr; // 0 Foreground, 1 Background
    QLineEdit* edFrgrd = nullptr;
    QLineEdit* edBkgrd = nullptr;
    QGroupBox* ContrBox = nullptr;
    QLabel* lbContrast = nullptr;
    RadioGroup* Polarity = nullptr; // 0 Dark on bright, 1 Bright on dark
    QPushButton* btApply = nullptr;
    QPushButton* Button1 = nullptr; // Close
    QPushButton* btInv = nullptr;   // Reverse

    // Set at showing, cleared by every luminance edit: Session.ini is written
    // at closing when clear.
    bool LuminancesSaved = true;

public slots:
    // Every way of closing (Close, Escape, the window's close) runs Apply
    // and keeps the luminances entered.
    void done(int result) override;

protected:
    void FormShow() override;
    void FormPaint() override;
    void FormResize() override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private slots:
    void DrawGrid1Click(int row);
    void StringGrid1Click(int row);
    void StringGrid1SetEditText(int row, const QString& text);
    void WhatClick();
    void PolarityClick(int item);
    void btApplyClick();
    void btInvClick();
    void Button1Click();

private:
    friend class LuminanceDelegate;
    void createControls();
    void showLevels();
    // Computes, stores and shows the contrast of the pair in force.
    void showContrast();
    void FormClose();

    bool m_closing = false;
};

} // namespace zeltran
