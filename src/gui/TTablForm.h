#pragma once
// The results table: every trial of the map's phase with its place, what was
// shown and answered, the score and the letter size in a chosen unit, beside
// a small map in the Specialist view. Prints as text.

#include "TChoosFrm.h"

#include <QList>
#include <QStringList>

class QTableWidget;

namespace zeltran {

class RadioGroup;

class TTablForm : public TChoosFrm {
    Q_OBJECT
public:
    // Created on demand with the results map as its owner.
    TTablForm(Session& session, Forms& forms, TChoosFrm* map);

    QTableWidget* StringGrid1 = nullptr;
    RadioGroup* RadioGroupTb = nullptr; // "Units..."
    QPushButton* btPrint = nullptr;
    QPushButton* btCloseTb = nullptr;

    // The grid as shown: the title row, then one row per trial.
    QList<QStringList> GridRows() const;
    // The printed page: title, information lines, the table.
    QStringList PrintLines() const;

protected:
    void FormShow() override;
    void FormResize() override;
    void FormPaint() override;
    void keyPressEvent(QKeyEvent* event) override;

private slots:
    void RadioGroupTbClick();
    void btPrintClick();
    void btCloseTbClick();

private:
    void FillGrid();

    TChoosFrm* m_map;
};

} // namespace zeltran
