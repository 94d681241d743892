/*
 * Shows the results of the map's current phase as a grid on the right half, beside a copy of the
 * map's test information and a small wheel in the lower left. On show it takes Map and the view
 * from the map it was opened from. On resize it lays out the information, the Units group and the
 * buttons, then fits the wheel below them. Each paint refills the grid from ResultsTableRows in
 * the chosen unit before drawing the wheel and results. Printing turns the information lines and
 * the grid as shown into text lines.
 */
#include "TTablForm.h"

#include "Forms.h"
#include "MessageBox.h"
#include "PrintDialog.h"
#include "RadioGroup.h"
#include "ResultsTable.h"
#include "Session.h"
#include "SharedRoutines.h"
#include "TextPrinter.h"

#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTableWidget>

#include <algorithm>

namespace zeltran {

namespace {
constexpr double Pi = 3.14159265358979323846;
}

// m_map is the map this table was opened from. FormShow and FormResize read its Map, view buttons
// and TestInfo, so it must outlive this window.
TTablForm::TTablForm(Session& session, Forms& forms, TChoosFrm* map)
    : TChoosFrm(session, forms, map), m_map(map) {
    setObjectName(QStringLiteral("TablForm"));
    setWindowTitle(QStringLiteral("Results table"));

    // The column count is fixed at TableColumns. FillGrid sets the row count.
    StringGrid1 = new QTableWidget(0, TableColumns, this);
    StringGrid1->setObjectName(QStringLiteral("StringGrid1"));
    QFont gridFont(QStringLiteral("DejaVu Sans"));
    gridFont.setPixelSize(13);
    StringGrid1->setFont(gridFont);
    StringGrid1->horizontalHeader()->setFont(gridFont);
    StringGrid1->verticalHeader()->hide();
    StringGrid1->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    StringGrid1->verticalHeader()->setDefaultSectionSize(16);
    StringGrid1->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    StringGrid1->horizontalHeader()->setHighlightSections(false);
    StringGrid1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    StringGrid1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Read-only, with no selection and no focus: the grid only displays, and keys go to the form,
    // where Escape closes it.
    StringGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    StringGrid1->setSelectionMode(QAbstractItemView::NoSelection);
    StringGrid1->setFocusPolicy(Qt::NoFocus);
    StringGrid1->setShowGrid(true);

    QStringList units;
    for (int u = 0; u < NumLetterUnits; ++u)
        units << LetterUnitName(u);
    RadioGroupTb = new RadioGroup(QStringLiteral("Units..."), units, this);
    RadioGroupTb->setObjectName(QStringLiteral("RadioGroupTb"));
    RadioGroupTb->setAutoFillBackground(true);
    // Sized to fit six unit entries.
    RadioGroupTb->resize(130, 175); // six units
    // FormShow resets the unit to mm again on every show.
    RadioGroupTb->SetItemIndex(UnitMM);

    btPrint = new QPushButton(QStringLiteral("Print"), this);
    btPrint->setObjectName(QStringLiteral("btPrint"));
    btPrint->resize(100, 28);
    btCloseTb = new QPushButton(QStringLiteral("Close"), this);
    btCloseTb->setObjectName(QStringLiteral("btCloseTb"));
    btCloseTb->resize(100, 28);
    // Not auto-default, so a focused Print or Close is not pressed by Enter.
    for (QPushButton* b : {btPrint, btCloseTb})
        b->setAutoDefault(false);

    connect(RadioGroupTb, &RadioGroup::itemClicked, this, &TTablForm::RadioGroupTbClick);
    connect(btPrint, &QPushButton::clicked, this, &TTablForm::btPrintClick);
    connect(btCloseTb, &QPushButton::clicked, this, &TTablForm::btCloseTbClick);
}

void TTablForm::FormShow() {
    // Placed at the top-left corner of its screen.
    if (const QScreen* sc = screen())
        move(sc->geometry().topLeft());
    RadioGroupTb->SetItemIndex(UnitMM);
    // The map's controls that the table does not use are hidden. Of the information widgets, only
    // TestInfo stays.
    for (QWidget* w : {static_cast<QWidget*>(lbContrast), static_cast<QWidget*>(lbScore),
                       static_cast<QWidget*>(TestInfo1), static_cast<QWidget*>(GroupBox1),
                       static_cast<QWidget*>(Label1), static_cast<QWidget*>(Memo1)})
        w->hide();
    TestInfo->show();
    // The same phase and view as the map it was opened from.
    Map = m_map->Map;
    // rbSubj is set to the opposite of rbDctr, so exactly one view is checked.
    rbDctr->setChecked(m_map->rbDctr->isChecked());
    rbSubj->setChecked(!rbDctr->isChecked());
    FillGrid();
}

void TTablForm::FormResize() {
    WheelGeometry& g = wheelGeometry();
    Session& s = m_session;
    // R, MinSide, CX and CY are set further down, after ComputeWheelGeometry has run.
    ComputeWheelGeometry(s);
    const int w = width();
    const int h = height();

    // Example: width 1000 gives a 485-pixel grid from x 515 to the right edge. The max keeps it at
    // 0 in very narrow windows.
    const int gridWidth = std::max(w / 2 - 15, 0);
    StringGrid1->setGeometry(w - gridWidth, 0, gridWidth, h);
    for (int c = 0; c < TableColumns; ++c)
        StringGrid1->setColumnWidth(c, RoundEven(gridWidth * double(TableColFrac[c])));

    TestInfo->setPlainText(m_map->TestInfo->toPlainText());
    TestInfo->setFont(m_map->TestInfo->font());
    // Never under the table.
    TestInfo->resize(
        std::min(m_map->TestInfo->width(), std::max(0, StringGrid1->x() - TestInfo->x() - 8)),
        m_map->TestInfo->height());
    const int infoBottom = TestInfo->y() + TestInfo->height();
    RadioGroupTb->move(TestInfo->x(), infoBottom + 5);
    btPrint->move(RadioGroupTb->x() + RadioGroupTb->width() + 12, infoBottom + 15);
    btCloseTb->move(btPrint->x(), btPrint->y() + btPrint->height() + 5);

    // The small map in the lower left quarter. On a screen wider than 4:3 a
    // quarter of the width would reach up over the information and the units;
    // the wheel then keeps below them.
    const int controlsBottom =
        std::max(RadioGroupTb->y() + RadioGroupTb->height(), btCloseTb->y() + btCloseTb->height());
    // The radius is a quarter of the width, at most half the height left between the controls
    // (plus 8) and a 4-pixel bottom margin, and never negative. Example: w 1280, h 720 and
    // controlsBottom 400 give min(320, (720-4-400-8)/2) = 154.
    g.R = std::max(0, std::min(w / 4, (h - 4 - controlsBottom - 8) / 2));
    g.MinSide = uint16_t(std::clamp(std::min(w, h), 0, 65535));
    // CX sits a little right of the middle of the left half. CY puts the wheel's bottom 4 pixels
    // above the window's bottom.
    g.CX = w / 4 + 2;
    g.CY = h - g.R - 4;
    SetPointers(8, Pi / 8);
    SetBackColor(QColor(ScoreColors[2]));
    SetWindowColor(QColor(ScoreColors[0]));
    ComputeScales();
    Invalidate();
}

void TTablForm::FillGrid() {
    // With no unit chosen (index below 0), unit 0 is used.
    const int unit = std::max(RadioGroupTb->ItemIndex(), 0);
    // The first row from ResultsTableRows is the header and each further row is one trial, hence a
    // row count of size - 1.
    const QList<QStringList> rows = ResultsTableRows(m_session, Map.CurrentPhase, unit);
    StringGrid1->setRowCount(int(rows.size()) - 1);
    StringGrid1->setHorizontalHeaderLabels(rows.first());
    for (int r = 1; r < rows.size(); ++r)
        for (int c = 0; c < TableColumns && c < rows[r].size(); ++c) {
            // Cells are created on the first fill and only their text changes after that, which
            // matters because FillGrid runs on every paint.
            QTableWidgetItem* item = StringGrid1->item(r - 1, c);
            if (!item) {
                item = new QTableWidgetItem;
                // Numbers line up on the right, texts sit in the middle.
                item->setTextAlignment((c == 2 || c == 3 ? Qt::AlignHCenter : Qt::AlignRight) |
                                       Qt::AlignVCenter);
                StringGrid1->setItem(r - 1, c, item);
            }
            item->setText(rows[r][c]);
        }
}

void TTablForm::FormPaint() {
    QPainter* p = Canvas();
    if (!p)
        return;
    // Refilling here keeps the table in step with Map and the chosen unit on every repaint.
    FillGrid();
    DrawLabelledWheel(*p);
    DrawResults(*p);
}

// Reads the widget back, so the printout matches the screen. Cells without an item give empty
// strings.
QList<QStringList> TTablForm::GridRows() const {
    QList<QStringList> rows;
    QStringList title;
    for (int c = 0; c < StringGrid1->columnCount(); ++c) {
        const QTableWidgetItem* item = StringGrid1->horizontalHeaderItem(c);
        title << (item ? item->text() : QString());
    }
    rows << title;
    for (int r = 0; r < StringGrid1->rowCount(); ++r) {
        QStringList row;
        for (int c = 0; c < StringGrid1->columnCount(); ++c) {
            const QTableWidgetItem* item = StringGrid1->item(r, c);
            row << (item ? item->text() : QString());
        }
        rows << row;
    }
    return rows;
}

QStringList TTablForm::PrintLines() const {
    // TestInfo is split at line breaks into the information lines.
    return ResultsTablePrintLines(TestInfo->toPlainText().split(QLatin1Char('\n')), GridRows());
}

void TTablForm::keyPressEvent(QKeyEvent* event) {
    // Escape rejects. Every key is accepted, so none is passed on to the parent.
    if (event->key() == Qt::Key_Escape)
        reject();
    event->accept();
}

void TTablForm::RadioGroupTbClick() {
    // A change of unit refills the table and repaints the wheel.
    FillGrid();
    Invalidate();
}

void TTablForm::btPrintClick() {
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(QStringLiteral("Zeltran Test"));
    // Nothing is printed when the print dialog is cancelled.
    if (!PrintDialog::exec(printer, this))
        return;
    // A return of 0 from PrintTextLines counts as failure. The message names the output file when
    // printing to a file, otherwise the printer.
    if (PrintTextLines(printer, PrintLines(), TablePrintFont()) == 0)
        MessageBox::error(QStringLiteral("Unable to print to ") +
                          (printer.outputFileName().isEmpty() ? printer.printerName()
                                                              : printer.outputFileName()));
}

void TTablForm::btCloseTbClick() {
    reject();
}

} // namespace zeltran
