/*
 * The grid construction window: a frameless, maximized wheel with a small panel of four buttons
 * and a read-only sample field. Each showing resets the GridConstruction from the session and
 * enables only Selection; Selection enables Numbering, and Numbering enables Save Grid once the
 * construction reports Numbering. Left clicks go through FormMouseDown to the construction, which
 * toggles or numbers the node nearest the click, and each change repaints. FormPaint draws by the
 * construction's state: numbered and waiting nodes while numbering, candidates while selecting,
 * else sequence CurSequence as it stands. Saving checks canSave and saveRefusal before writing
 * NewGridFileName in the session's folder.
 */
#include "TGridBuild.h"

#include "MessageBox.h"
#include "Session.h"

#include <QCloseEvent>
#include <QDir>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>

#include <cmath>

namespace zeltran {

namespace {
// The field is white and the window black while the grid is built; blue marks the nodes chosen and
// not yet numbered.
const QColor Black(0, 0, 0);
const QColor White(255, 255, 255);
const QColor Blue(0, 0, 255);
} // namespace

TGridBuild::TGridBuild(Session& session, Forms& forms, QWidget* owner)
    : TWheel(session, forms, owner), m_build(session) {
    setObjectName(QStringLiteral("GridBuild"));
    setWindowTitle(QStringLiteral("Grid construction"));
    setWindowFlag(Qt::FramelessWindowHint, true);
    setWindowState(Qt::WindowMaximized);

    // The panel is placed by hand at the top left, sized to its buttons, and lies over the wheel
    // rather than beside it.
    auto* panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("GridPanel"));
    btSelecting = new QPushButton(QStringLiteral("Selection"), panel);
    btSelecting->setObjectName(QStringLiteral("btSelecting"));
    btNumbering = new QPushButton(QStringLiteral("Numbering"), panel);
    btNumbering->setObjectName(QStringLiteral("btNumbering"));
    btSaving = new QPushButton(QStringLiteral("Save Grid"), panel);
    btSaving->setObjectName(QStringLiteral("btSaving"));
    btCancel = new QPushButton(QStringLiteral("Cancel"), panel);
    btCancel->setObjectName(QStringLiteral("btCancel"));
    Label1 = new QLabel(QStringLiteral("Sample"), panel);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setStyleSheet(QStringLiteral("color: white; background: black"));
    edSampl = new QLineEdit(panel);
    edSampl->setObjectName(QStringLiteral("edSampl"));
    edSampl->setReadOnly(true);
    edSampl->setFixedWidth(40);
    auto* layout = new QGridLayout(panel);
    layout->addWidget(btSelecting, 0, 0);
    layout->addWidget(btNumbering, 1, 0);
    layout->addWidget(btSaving, 2, 0);
    layout->addWidget(btCancel, 3, 0);
    layout->addWidget(Label1, 4, 0);
    layout->addWidget(edSampl, 5, 0);
    for (QPushButton* b : {btSelecting, btNumbering, btSaving, btCancel})
        b->setAutoDefault(false);
    panel->adjustSize();
    panel->move(8, 8);

    connect(btSelecting, &QPushButton::clicked, this, &TGridBuild::btSelectingClick);
    connect(btNumbering, &QPushButton::clicked, this, &TGridBuild::btNumberingClick);
    connect(btSaving, &QPushButton::clicked, this, &TGridBuild::SaveBtnClick);
    connect(btCancel, &QPushButton::clicked, this, &TGridBuild::btCancelClick);
}

// The window deletes itself on closing, so the pointer returned is valid only while it is open.
TGridBuild* TGridBuild::open(Session& session, Forms& forms, QWidget* owner) {
    auto* window = new TGridBuild(session, forms, owner);
    window->setAttribute(Qt::WA_DeleteOnClose, true);
    window->show();
    return window;
}

void TGridBuild::FormShow() {
    SetBackColor(White);
    SetWindowColor(Black);
    m_build.reset(m_session);
    btNumbering->setEnabled(false);
    btSaving->setEnabled(false);
    // NodeUsable measures nodes against the pointers set here, so they are set again at each
    // showing.
    SetPointers(8, M_PI / 8);
}

// A node is usable only when its pixel's PointerDistance is above zero; zero or less refuses it.
bool TGridBuild::NodeUsable(int spoke, int ring) const {
    return PointerDistance(wheelGeometry().NodePixel(spoke, ring)) > 0;
}

// The number sits on a white disc of radius LabelSize and is drawn black at twice that height;
// "%2d" pads one digit with a space, so 7 shows as " 7".
void TGridBuild::drawNumber(QPainter& p, int spoke, int ring, int number) {
    const WheelGeometry& g = wheelGeometry();
    const QPoint at = g.NodePixel(spoke, ring);
    p.setPen(White);
    p.setBrush(White);
    p.drawEllipse(at, g.LabelSize, g.LabelSize);
    ShowStimulus(QString::asprintf("%2d", number), at, Black, -1, 2.0 * g.LabelSize);
}

void TGridBuild::FormPaint() {
    PaintField();
    const GridConstruction& b = m_build;
    edSampl->setText(QString::number(b.CurSequence));
    QPainter* p = Canvas();
    if (!p)
        return;
    const WheelGeometry& g = wheelGeometry();
    // Spokes run from 1 and rings from 0 (the centre), both capped at MaxSpokes and MaxRings
    // whatever the session holds.
    const int spokes = std::min<int>(m_session.NumSpokes, MaxSpokes);
    const int rings = std::min<int>(m_session.NumRings, MaxRings);
    // The painter's state is saved so that the pens, brushes and antialiasing set here do not
    // outlast this painting.
    p->save();
    p->setRenderHint(QPainter::Antialiasing, false);
    if (b.Numbering) {
        // Numbered nodes show their number; selected ones still to number
        // wait as blue discs, drawn last so that no number's margin hides one.
        for (int k = 1; k <= b.NumberedCount; ++k) {
            // Point k of the sequence being numbered is the node given number k, for k from 1 to
            // NumberedCount.
            const TGridPoint pt = b.point(b.CurSequence, k);
            drawNumber(*p, pt.Spoke, pt.Ring, k);
        }
        p->setPen(Blue);
        p->setBrush(Blue);
        for (int sp = 1; sp <= spokes; ++sp)
            for (int r = 0; r <= rings; ++r)
                if (b.isSelected(sp, r) && !b.isNumbered(sp, r))
                    p->drawEllipse(g.NodePixel(sp, r), g.LabelSize, g.LabelSize);
    } else if (b.Selecting) {
        // Candidates as open circles, chosen ones filled blue. The centre is
        // no candidate but may be chosen.
        for (int sp = 1; sp <= spokes; ++sp)
            for (int r = 0; r <= rings; ++r) {
                const bool chosen = b.isSelected(sp, r);
                // The unchosen centre and any node refused by NodeUsable are not drawn.
                if ((r == 0 && !chosen) || !NodeUsable(sp, r))
                    continue;
                // An unchosen candidate has the window colour as outline and the field colour as
                // fill, so it shows as an open circle.
                p->setPen(chosen ? Blue : WindowColor());
                p->setBrush(chosen ? Blue : BackColor());
                p->drawEllipse(g.NodePixel(sp, r), g.LabelSize, g.LabelSize);
            }
    } else {
        // The sequence shown: at first sequence 1 of the grid in force.
        const int size = int(std::lround(g.LabelSize * 1.3));
        for (int k = 1; k <= b.PointsPerSeq; ++k) {
            const TGridPoint pt = b.point(b.CurSequence, k);
            ShowStimulus(QString::number(k), g.NodePixel(pt.Spoke, pt.Ring), Black, -1, size);
        }
    }
    p->restore();
}

void TGridBuild::btSelectingClick() {
    m_build.startSelection();
    btNumbering->setEnabled(true);
    Repaint();
}

void TGridBuild::btNumberingClick() {
    m_build.startNumbering(m_session.NumSpokes, m_session.NumRings);
    // Save Grid is enabled only when the construction did enter numbering; otherwise the button
    // stays as it was.
    if (m_build.Numbering)
        btSaving->setEnabled(true);
    Repaint();
}

void TGridBuild::SaveBtnClick() {
    if (!m_build.canSave())
        return;
    // A file the grid reader refuses could never be put in force.
    if (const QString refusal = m_build.saveRefusal(m_session); !refusal.isEmpty()) {
        MessageBox::show(refusal, MessageBox::Kind::Warning);
        return;
    }
    // The file goes to the session's folder; a write that fails shows no message here.
    const QString path = m_session.filePath(QString::fromLatin1(NewGridFileName));
    if (WriteGridFile(path, m_build.gridData(m_session)))
        MessageBox::show(SavedGridMessage(QDir::toNativeSeparators(path), m_session),
                         MessageBox::Kind::Information);
}

void TGridBuild::btCancelClick() {
    close();
}

void TGridBuild::FormMouseDown(QPoint pixel) {
    const TGridPoint node = PixelToNode(pixel);
    if (!NodeUsable(node.Spoke, node.Ring))
        return;
    if (m_build.Selecting) {
        // Only TooMany is reported; any other outcome of the toggle just repaints.
        if (m_build.toggleSelected(node.Spoke, node.Ring) ==
            GridConstruction::SelectResult::TooMany)
            MessageBox::show(QStringLiteral("A grid has at most 80 points in a sequence"),
                             MessageBox::Kind::Warning);
    } else if (m_build.Numbering) {
        if (m_build.numberNode(node.Spoke, node.Ring).kind ==
            GridConstruction::NumberResult::TableFull)
            MessageBox::show(QStringLiteral("A grid has at most 10 sequences: save the grid"),
                             MessageBox::Kind::Warning);
    } else {
        // Before Selection is pressed clicks change nothing, so nothing is repainted.
        return;
    }
    Repaint();
}

void TGridBuild::mousePressEvent(QMouseEvent* event) {
    // Only the left button selects or numbers; every press still reaches the dialog's own
    // handling.
    if (event->button() == Qt::LeftButton)
        FormMouseDown(event->position().toPoint());
    QDialog::mousePressEvent(event);
}

void TGridBuild::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TGridBuild::closeEvent(QCloseEvent* event) {
    QDialog::closeEvent(event);
}

} // namespace zeltran
