#pragma once
// The results map: the trials of one phase drawn over the wheel, with the
// subject and test information, the Global score, printing and the table.
// While Memo1 is shown the examiner picks the centre of the next phase here.

#include "ResultsDrawing.h"
#include "Scoring.h"
#include "TWheel.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QPlainTextEdit;
class QPrinter;
class QPushButton;
class QRadioButton;

namespace zeltran {

class TChoosFrm : public TWheel {
    Q_OBJECT
public:
    TChoosFrm(Session& session, Forms& forms, QWidget* parent = nullptr);

    // Before every showing: the phase, the centre of its Local region (or
    // NoPoint), the sorted trial order and the threshold size suggestion.
    void PrepareResults(int phase, TGridPoint centre);
    // Lays the map out again (after the field, wheel size or grid changed).
    void FormResize() override;
    // Computes the Global score into lbScore.
    void btScoreClick();
    // Opens the results table on this map.
    void btTableClick();

    ResultsView view() const;

    // The state shared with the test modes and the results table.
    MapState Map;
    int SymbolSize = 0;

    // Controls, by the names the rest of the program uses.
    QPlainTextEdit* TestInfo = nullptr;  // subject lines, top left
    QPlainTextEdit* TestInfo1 = nullptr; // parameter lines, bottom left
    QLabel* lbScore = nullptr;
    QLabel* lbContrast = nullptr;
    QLabel* Label1 = nullptr; // title, shown only on the printout
    QGroupBox* GroupBox1 = nullptr;
    QGroupBox* RadioGroup1 = nullptr;
    QRadioButton* rbSubj = nullptr;
    QRadioButton* rbDctr = nullptr;
    QPushButton* btTable = nullptr;
    QPushButton* btClose = nullptr;
    QPushButton* PrintBut = nullptr;
    QPushButton* btReport = nullptr; // "Save Report as PDF..." of the whole test
    QCheckBox* CheckBox1 = nullptr;
    QLabel* Memo1 = nullptr; // "Click at any recognized ...": picking is on

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void done(int result) override;

    // Draws the whole picture of the map onto the canvas.
    void FormPaint() override;
    void FormShow() override;
    // The wheel with rings, spokes and labels; all symbols of the phase.
    void DrawLabelledWheel(QPainter& p);
    void DrawResults(QPainter& p);
    // The key to the symbols (and, for the Global phase, to the score).
    void DrawLegend(QPainter& p);
    // Fonts whose cell height (ascent + descent) is at most px pixels.
    static QFont cellFont(const QString& family, int px, bool bold);

private slots:
    void rbDctrClick();
    void rbSubjClick();
    void PrintButClick();
    void btReportClick();

private:
    void createControls();
    void FormMouseDown(QPoint at);
    void FormKeyDown(int key);
    // Renders the window scaled to fit one page of the printer.
    bool printWindow(QPrinter& printer);

    bool m_printing = false;  // painting onto a printer page
    QString m_sizeAdjustText; // suggestion shown while there is no parameter grid
};

} // namespace zeltran
