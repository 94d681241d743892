/*
 * A full-screen, frameless, modal TWheel window for choosing the session's foreground and
 * background gray levels and entering a measured luminance for each level. Three one-column tables
 * stand at the left: level numbers, a swatch per level painted by SwatchDelegate, and luminance
 * cells whose keystrokes mark the luminances unsaved through LuminanceDelegate. The control panel
 * sits to their right, and the disc with a "TEST" stimulus sits at the right edge. Level changes
 * go straight into the Session. Every close passes through done(), which applies the boxes and
 * luminances once and saves the session if any luminance was edited.
 */
#include "TGrayForm.h"

#include "GrayContrast.h"
#include "MessageBox.h"
#include "RadioGroup.h"
#include "Session.h"
#include "SessionFile.h"
#include "SharedRoutines.h"

#include <QApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QVBoxLayout>

#include <utility>

namespace zeltran {

namespace {

// Fixed pixel widths of the number, swatch and luminance columns.
constexpr int NumbersWidth = 40;
constexpr int SwatchWidth = 64;
constexpr int LuminanceWidth = 90;

// The swatch column: each level filled with its gray, the level being chosen
// outlined in red.
class SwatchDelegate : public QStyledItemDelegate {
public:
    SwatchDelegate(const Session& s, const RadioGroup* what, QObject* parent)
        : QStyledItemDelegate(parent), m_session(s), m_what(what) {}

    void paint(QPainter* p, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        // The row is the gray level; clamping keeps the GrayColors index in range.
        const int level = index.row();
        const QColor gray =
            QColor::fromRgb(m_session.GrayColors[std::clamp(level, 0, NumGrayLevels - 1)]);
        // The outline follows the What choice read at paint time: item 1 marks the background
        // level, otherwise the foreground level.
        const int chosen = m_what->ItemIndex() == 1 ? m_session.myBackgrInd : m_session.myForegrInd;
        p->save();
        // With antialiasing off and the rectangle inset by 1, the 2-pixel red pen stays on whole
        // pixels inside the cell.
        p->setRenderHint(QPainter::Antialiasing, false);
        p->fillRect(option.rect, gray);
        if (level == chosen) {
            p->setPen(QPen(QColor(255, 0, 0), 2));
            p->setBrush(Qt::NoBrush);
            p->drawRect(option.rect.adjusted(1, 1, -1, -1));
        }
        p->restore();
    }

private:
    const Session& m_session;
    const RadioGroup* m_what;
};

} // namespace

// The luminance cells: every keystroke counts as an edit.
class LuminanceDelegate : public QStyledItemDelegate {
public:
    explicit LuminanceDelegate(TGrayForm* owner) : QStyledItemDelegate(owner), m_owner(owner) {}

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&,
                          const QModelIndex& index) const override {
        auto* editor = new QLineEdit(parent);
        editor->setObjectName(QStringLiteral("LuminanceEdit"));
        const int row = index.row();
        QPointer<TGrayForm> owner = m_owner;
        // Each keystroke reaches the form, not only the committed value; the QPointer stops calls
        // after the form is gone.
        QObject::connect(editor, &QLineEdit::textEdited, editor, [owner, row](const QString& text) {
            if (owner)
                owner->StringGrid1SetEditText(row, text);
        });
        // Remembers the last editor and its row so that ReadLuminances can use text not yet
        // committed; the members are mutable because createEditor is const.
        m_editor = editor;
        m_row = row;
        return editor;
    }

    // The text of an editor still open on a row (not yet in its cell).
    std::optional<QString> openText(int row) const {
        // The QPointer turns null once the editor is destroyed, so a closed editor yields nullopt
        // and the cell's own text is used.
        if (m_editor && m_row == row)
            return m_editor->text();
        return std::nullopt;
    }

private:
    TGrayForm* m_owner;
    mutable QPointer<QLineEdit> m_editor;
    mutable int m_row = -1;
};

TGrayForm::TGrayForm(Session& session, Forms& forms, QWidget* owner)
    : TWheel(session, forms, owner) {
    setObjectName(QStringLiteral("GrayForm"));
    setWindowTitle(QStringLiteral("Gray levels"));
    setWindowFlag(Qt::FramelessWindowHint, true);
    setWindowState(Qt::WindowMaximized);
    setModal(true);
    createControls();
}

int TGrayForm::execute(Session& session, Forms& forms, QWidget* owner) {
    // The window lives on the stack for the modal run, and exec returns the result passed to
    // done().
    TGrayForm window(session, forms, owner);
    return window.exec();
}

void TGrayForm::createControls() {
    QFont plain(QStringLiteral("DejaVu Sans"));
    plain.setPixelSize(13);
    auto makeColumn = [this, &plain](const char* name, int width) {
        auto* g = new QTableWidget(NumGrayLevels, 1, this);
        g->setObjectName(QString::fromLatin1(name));
        g->setFont(plain);
        g->horizontalHeader()->hide();
        g->verticalHeader()->hide();
        g->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        g->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // The column is narrowed by both frames, so the cell exactly fills the fixed widget width.
        g->setColumnWidth(0, width - 2 * g->frameWidth());
        g->setFixedWidth(width);
        g->setSelectionMode(QAbstractItemView::SingleSelection);
        for (int r = 0; r < NumGrayLevels; ++r)
            g->setItem(r, 0, new QTableWidgetItem);
        return g;
    };
    sgNumbers = makeColumn("sgNumbers", NumbersWidth);
    sgNumbers->setEnabled(false);
    DrawGrid1 = makeColumn("DrawGrid1", SwatchWidth);
    // The swatches only select levels; they are never edited.
    DrawGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    StringGrid1 = makeColumn("StringGrid1", LuminanceWidth);
    StringGrid1->setToolTip(QStringLiteral("Enter luminance"));
    StringGrid1->setItemDelegate(new LuminanceDelegate(this));
    // Any key press on a luminance cell starts editing, so the examiner can type straight after
    // clicking a level.
    StringGrid1->setEditTriggers(
        QAbstractItemView::SelectedClicked | QAbstractItemView::DoubleClicked |
        QAbstractItemView::AnyKeyPressed | QAbstractItemView::EditKeyPressed);
    for (int r = 0; r < NumGrayLevels; ++r) {
        sgNumbers->item(r, 0)->setTextAlignment(Qt::AlignCenter);
        StringGrid1->item(r, 0)->setForeground(QColor(255, 0, 0));
        StringGrid1->item(r, 0)->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    }

    auto* panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("GrayPanel"));
    panel->setAutoFillBackground(true);
    // The examiner's controls in the desktop's font, not the wheel's.
    panel->setFont(QApplication::font());
    auto* layout = new QVBoxLayout(panel);

    What = new RadioGroup(QStringLiteral("Index of gray for..."),
                          {QStringLiteral("Foreground"), QStringLiteral("Background")}, panel);
    What->setObjectName(QStringLiteral("What"));
    edFrgrd = new QLineEdit(panel);
    edFrgrd->setObjectName(QStringLiteral("edFrgrd"));
    edBkgrd = new QLineEdit(panel);
    edBkgrd->setObjectName(QStringLiteral("edBkgrd"));
    for (QLineEdit* e : {edFrgrd, edBkgrd})
        e->setFixedWidth(48);
    auto* levels = new QVBoxLayout;
    levels->addStretch();
    levels->addWidget(edFrgrd);
    levels->addWidget(edBkgrd);
    auto* whatRow = new QHBoxLayout;
    whatRow->addWidget(What, 1);
    whatRow->addLayout(levels);
    layout->addLayout(whatRow);

    Polarity =
        new RadioGroup(QStringLiteral("Polarity"),
                       {QStringLiteral("Dark on bright"), QStringLiteral("Bright on dark")}, panel);
    Polarity->setObjectName(QStringLiteral("Polarity"));
    layout->addWidget(Polarity);

    ContrBox = new QGroupBox(QStringLiteral("Contrast"), panel);
    ContrBox->setObjectName(QStringLiteral("ContrBox"));
    lbContrast = new QLabel(ContrBox);
    lbContrast->setObjectName(QStringLiteral("lbContrast"));
    lbContrast->setMinimumHeight(3 * lbContrast->fontMetrics().height());
    lbContrast->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    auto* contrast = new QVBoxLayout(ContrBox);
    contrast->addWidget(lbContrast);
    layout->addWidget(ContrBox);

    btApply = new QPushButton(QStringLiteral("Apply"), panel);
    btApply->setObjectName(QStringLiteral("btApply"));
    btInv = new QPushButton(QStringLiteral("Reverse"), panel);
    btInv->setObjectName(QStringLiteral("btInv"));
    Button1 = new QPushButton(QStringLiteral("Close"), panel);
    Button1->setObjectName(QStringLiteral("Button1"));
    for (QPushButton* b : {btApply, btInv, Button1}) {
        b->setAutoDefault(false);
        layout->addWidget(b);
    }
    layout->addStretch();
    panel->setFixedWidth(260);

    // Created after What because the delegate reads What's current item on every paint.
    DrawGrid1->setItemDelegate(new SwatchDelegate(m_session, What, DrawGrid1));

    connect(DrawGrid1, &QTableWidget::cellClicked, this,
            [this](int row, int) { DrawGrid1Click(row); });
    connect(StringGrid1, &QTableWidget::cellClicked, this,
            [this](int row, int) { StringGrid1Click(row); });
    connect(sgNumbers, &QTableWidget::cellClicked, this,
            [this](int row, int) { StringGrid1Click(row); });
    connect(What, &RadioGroup::itemClicked, this, &TGrayForm::WhatClick);
    connect(Polarity, &RadioGroup::itemClicked, this, &TGrayForm::PolarityClick);
    connect(btApply, &QPushButton::clicked, this, &TGrayForm::btApplyClick);
    connect(btInv, &QPushButton::clicked, this, &TGrayForm::btInvClick);
    connect(Button1, &QPushButton::clicked, this, &TGrayForm::Button1Click);
}

void TGrayForm::FormResize() {
    ComputeGeometry();
    // The disc touches the right edge; the columns and controls take the left.
    WheelGeometry& g = wheelGeometry();
    // The disc's centre is set one CY in from the right edge.
    g.CX = width() - g.CY;
    ComputeScales();
    const int gridHeight = height();
    // The height is shared among the levels, with 2 pixels spare per row and a floor of 4; for
    // example, a height of 800 over 16 levels gives 800 / 16 - 2 = 48.
    const int rowHeight = std::max(gridHeight / NumGrayLevels - 2, 4);
    int x = 0;
    for (QTableWidget* grid : {sgNumbers, DrawGrid1, StringGrid1}) {
        for (int r = 0; r < NumGrayLevels; ++r)
            grid->setRowHeight(r, rowHeight);
        // The columns are laid side by side, and x ends at their total width, where the panel
        // starts.
        grid->setGeometry(x, 0, grid->width(), rowHeight * NumGrayLevels + 2 * grid->frameWidth());
        x += grid->width();
    }
    // Clearing the current cell leaves no luminance or number cell looking selected after a
    // resize.
    StringGrid1->setCurrentIndex(QModelIndex());
    sgNumbers->setCurrentIndex(QModelIndex());
    if (QWidget* panel = findChild<QWidget*>(QStringLiteral("GrayPanel"))) {
        panel->adjustSize();
        panel->move(x + 8, 8);
    }
}

void TGrayForm::FormShow() {
    // Reset so that the next close runs FormClose again.
    m_closing = false;
    // A foreground above the background selects "Bright on dark".
    Polarity->SetItemIndex(m_session.myForegrInd > m_session.myBackgrInd ? 1 : 0);
    What->SetItemIndex(0);
    showLevels();
    // Blocks the grid's signals while filling the cells, so filling is not taken as an edit.
    const QSignalBlocker block(StringGrid1);
    for (int i = 0; i < NumGrayLevels; ++i) {
        // A negative luminance means none was entered, and that cell is left as it is.
        if (m_session.GrayLuminance[i] >= 0)
            StringGrid1->item(i, 0)->setText(
                QString::asprintf("%.2f", double(m_session.GrayLuminance[i])));
        sgNumbers->item(i, 0)->setText(QString::number(i));
    }
    LuminancesSaved = true;
}

void TGrayForm::showLevels() {
    edFrgrd->setText(QString::number(m_session.myForegrInd));
    edBkgrd->setText(QString::number(m_session.myBackgrInd));
}

void TGrayForm::FormPaint() {
    const Session& s = m_session;
    // The window is white when the foreground index is above the background, and black otherwise;
    // the field is then painted over in the background gray.
    const QColor window = s.myForegrInd > s.myBackgrInd ? QColor(Qt::white) : QColor(Qt::black);
    SetWindowColor(window);
    if (QPainter* p = Canvas())
        p->fillRect(rect(), window);
    SetBackColor(window);
    PaintField();
    SetBackColor(QColor::fromRgb(GrayColor(s, s.myBackgrInd)));
    PaintField();
    // Repaints the swatches so that the red outline follows the levels in force.
    DrawGrid1->viewport()->update();
    const WheelGeometry& g = wheelGeometry();
    ShowStimulus(QStringLiteral("TEST"), QPoint(g.CX, g.CY),
                 QColor::fromRgb(GrayColor(s, s.myForegrInd)), -1, 80);
}

void TGrayForm::DrawGrid1Click(int row) {
    Session& s = m_session;
    if (row < 0 || row >= NumGrayLevels)
        return;
    bool changed = false;
    if (What->ItemIndex() == 1) {
        // A level already used as foreground or background is refused, so a click here never makes
        // the two equal; repaint and contrast run only on a change.
        if (row != s.myForegrInd && row != s.myBackgrInd) {
            s.myBackgrInd = uint8_t(row);
            changed = true;
        }
    } else if (row != s.myBackgrInd && row != s.myForegrInd) {
        s.myForegrInd = uint8_t(row);
        changed = true;
    }
    if (changed) {
        Repaint();
        showContrast();
    }
    showLevels();
    // Moves focus to the luminance column so the examiner can type the luminance of the level just
    // chosen.
    StringGrid1->setFocus();
}

void TGrayForm::StringGrid1Click(int row) {
    // Clicks on the number or luminance column select the same level in the swatch column.
    DrawGrid1->setCurrentCell(row, 0);
    DrawGrid1Click(row);
}

// Any keystroke in a luminance cell marks the luminances unsaved and the session changed; the row
// and text are not used.
void TGrayForm::StringGrid1SetEditText(int /*row*/, const QString& /*text*/) {
    LuminancesSaved = false;
    m_session.SessionChanged = true;
}

void TGrayForm::WhatClick() {
    // An empty box leaves its index unchanged; a text that ParseGrayLevel rejects clears the box,
    // and the index also stays unchanged.
    auto take = [](QLineEdit* box, uint8_t& level) {
        if (box->text().trimmed().isEmpty())
            return;
        if (const auto v = ParseGrayLevel(box->text()))
            level = *v;
        else
            box->clear(); // no gray level of the table: the index stays
    };
    take(edFrgrd, m_session.myForegrInd);
    take(edBkgrd, m_session.myBackgrInd);
    Repaint();
    showContrast();
}

void TGrayForm::PolarityClick(int item) {
    if (item == 0) {
        // "Dark on bright" puts foreground 0 on background 15; the other item does the reverse.
        m_session.myBackgrInd = 15;
        m_session.myForegrInd = 0;
    } else {
        m_session.myBackgrInd = 0;
        m_session.myForegrInd = 15;
    }
    showLevels();
    Repaint();
    showContrast();
}

void TGrayForm::btInvClick() {
    std::swap(m_session.myForegrInd, m_session.myBackgrInd);
    // The boxes must show the swapped pair before WhatClick reads them back; otherwise WhatClick
    // would restore the old levels.
    showLevels();
    WhatClick();
}

bool TGrayForm::ReadLuminances() {
    const auto* delegate = static_cast<const LuminanceDelegate*>(StringGrid1->itemDelegate());
    QStringList cells;
    for (int i = 0; i < NumGrayLevels; ++i)
        cells << delegate->openText(i).value_or(StringGrid1->item(i, 0)->text());
    return zeltran::ReadLuminances(m_session, cells);
}

void TGrayForm::btApplyClick() {
    ReadLuminances();
    // The pair in the level boxes is the pair whose contrast is shown.
    WhatClick();
}

void TGrayForm::showContrast() {
    // The contrast shown is always that of the levels in force, not of the
    // pair the last Apply saw.
    lbContrast->setText(
        ApplyContrast(m_session).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
}

void TGrayForm::Button1Click() {
    // Goes through done() so that the close still applies and saves.
    done(Rejected);
}

void TGrayForm::FormClose() {
    btApplyClick();
    if (!LuminancesSaved)
        SaveSession(m_session);
}

void TGrayForm::done(int result) {
    // m_closing makes FormClose run only once per showing, even if done() is called again.
    if (!m_closing) {
        m_closing = true;
        FormClose();
    }
    QDialog::done(result);
}

void TGrayForm::closeEvent(QCloseEvent* event) {
    QDialog::closeEvent(event);
}

void TGrayForm::keyPressEvent(QKeyEvent* event) {
    QDialog::keyPressEvent(event);
}

void TGrayForm::mousePressEvent(QMouseEvent* event) {
    QDialog::mousePressEvent(event);
}

} // namespace zeltran
