#pragma once
// Grid construction on the wheel of the grid in force: select the nodes to
// test, number them in presentation order one sequence after another, and
// write "NewGrid.grd". The numbers go into the construction's own table;
// the grid in force is never changed here.

#include "GridConstruction.h"
#include "TWheel.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace zeltran {

class TGridBuild : public TWheel {
    Q_OBJECT
public:
    TGridBuild(Session& session, Forms& forms, QWidget* owner = nullptr);

    // Creates the window and shows it without waiting; it releases itself
    // when it closes.
    static TGridBuild* open(Session& session, Forms& forms, QWidget* owner);

    const GridConstruction& construction() const { return m_build; }
    // Whether a node can be chosen: clear of the pointers and inside the rim.
    bool NodeUsable(int spoke, int ring) const;

    QPushButton* btSaving = nullptr;    // "Save Grid"
    QPushButton* btCancel = nullptr;    // "Cancel"
    QPushButton* btSelecting = nullptr; // "Selection"
    QPushButton* btNumbering = nullptr; // "Numbering"
    QLabel* Label1 = nullptr;           // "Sample"
    QLineEdit* edSampl = nullptr;       // the sequence being numbered

protected:
    void FormShow() override;
    void FormPaint() override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    // A click on the wheel selects or numbers the nearest node.
    void mousePressEvent(QMouseEvent* event) override;

private slots:
    void btSelectingClick();
    void btNumberingClick();
    void SaveBtnClick();
    void btCancelClick();

private:
    void FormMouseDown(QPoint pixel);
    void drawNumber(QPainter& p, int spoke, int ring, int number);

    GridConstruction m_build;
};

} // namespace zeltran
