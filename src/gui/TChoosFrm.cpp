#include "TChoosFrm.h"

#include "Forms.h"
#include "MessageBox.h"
#include "PrintDialog.h"
#include "ReportActions.h"
#include "ResultsInfo.h"
#include "ResultsLegend.h"
#include "Session.h"
#include "SharedRoutines.h"
#include "StimulusFont.h"
#include "TTablForm.h"
#include "WheelDrawing.h"

#include <QCheckBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPicture>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>

#include <algorithm>
#include <cmath>

namespace zeltran {

namespace {

constexpr double Pi = 3.14159265358979323846;
const QColor MarkRed(0xFF, 0, 0);

QPlainTextEdit* makeInfoMemo(QWidget* parent, const char* name) {
    auto* m = new QPlainTextEdit(parent);
    m->setObjectName(QLatin1String(name));
    m->setReadOnly(true);
    m->setFrameShape(QFrame::NoFrame);
    m->setFocusPolicy(Qt::NoFocus);
    m->setLineWrapMode(QPlainTextEdit::NoWrap);
    m->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m->setTextInteractionFlags(Qt::NoTextInteraction);
    m->document()->setDocumentMargin(0);
    // Clicks on the panel belong to the window.
    m->setAttribute(Qt::WA_TransparentForMouseEvents, true);
    m->viewport()->setAttribute(Qt::WA_TransparentForMouseEvents, true);
    QPalette pal = m->palette();
    pal.setColor(QPalette::Base, Qt::white);
    pal.setColor(QPalette::Text, Qt::black);
    m->setPalette(pal);
    return m;
}

void setTextColour(QWidget* w, const QColor& colour, const QColor& background = QColor()) {
    QPalette pal = w->palette();
    pal.setColor(QPalette::WindowText, colour);
    if (background.isValid()) {
        pal.setColor(QPalette::Window, background);
        w->setAutoFillBackground(true);
    }
    w->setPalette(pal);
}

} // namespace

TChoosFrm::TChoosFrm(Session& session, Forms& forms, QWidget* parent)
    : TWheel(session, forms, parent) {
    setObjectName(QStringLiteral("ChoosFrm"));
    setWindowTitle(QStringLiteral("Results"));
    setWindowState(Qt::WindowMaximized);
    SetWindowColor(QColor(ScoreColors[0]));
    SetBackColor(QColor(ScoreColors[2]));
    setCursor(Qt::ArrowCursor);
    createControls();
}

void TChoosFrm::createControls() {
    TestInfo = makeInfoMemo(this, "TestInfo");
    TestInfo->move(8, 8);
    TestInfo1 = makeInfoMemo(this, "TestInfo1");

    QFont bold(QStringLiteral("Arial"));
    bold.setPixelSize(17);
    bold.setBold(true);

    lbScore = new QLabel(this);
    lbScore->setObjectName(QStringLiteral("lbScore"));
    lbScore->setFont(bold);
    setTextColour(lbScore, QColor(0xFF, 0, 0));
    lbScore->setAttribute(Qt::WA_TransparentForMouseEvents, true);
    lbScore->move(8, 0);

    lbContrast = new QLabel(this);
    lbContrast->setObjectName(QStringLiteral("lbContrast"));
    lbContrast->setFont(bold);
    setTextColour(lbContrast, QColor(0xFF, 0, 0));
    lbContrast->setAttribute(Qt::WA_TransparentForMouseEvents, true);
    lbContrast->move(8, 0);

    Label1 = new QLabel(QStringLiteral("Zeltran Test"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setFont(bold);
    setTextColour(Label1, Qt::black, Qt::white);
    Label1->hide();

    GroupBox1 = new QGroupBox(this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    GroupBox1->setAutoFillBackground(true);
    GroupBox1->resize(170, 248);
    RadioGroup1 = new QGroupBox(QStringLiteral("View..."), GroupBox1);
    RadioGroup1->setObjectName(QStringLiteral("RadioGroup1"));
    RadioGroup1->setGeometry(10, 8, 150, 72);
    rbSubj = new QRadioButton(QStringLiteral("Subject"), RadioGroup1);
    rbSubj->setObjectName(QStringLiteral("rbSubj"));
    rbSubj->setGeometry(12, 22, 130, 20);
    rbSubj->setChecked(true);
    rbDctr = new QRadioButton(QStringLiteral("Specialist"), RadioGroup1);
    rbDctr->setObjectName(QStringLiteral("rbDctr"));
    rbDctr->setGeometry(12, 44, 130, 20);
    btTable = new QPushButton(QStringLiteral("Table"), GroupBox1);
    btTable->setObjectName(QStringLiteral("btTable"));
    btTable->setGeometry(10, 88, 150, 28);
    PrintBut = new QPushButton(QStringLiteral("Print"), GroupBox1);
    PrintBut->setObjectName(QStringLiteral("PrintBut"));
    PrintBut->setGeometry(10, 122, 150, 28);
    CheckBox1 = new QCheckBox(QStringLiteral("on white "), GroupBox1);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    CheckBox1->setGeometry(14, 152, 146, 20);
    CheckBox1->setChecked(true);
    btClose = new QPushButton(QStringLiteral("Close"), GroupBox1);
    btClose->setObjectName(QStringLiteral("btClose"));
    btClose->setGeometry(10, 178, 150, 28);
    btReport = new QPushButton(QStringLiteral("Save Report as PDF\u2026"), GroupBox1);
    btReport->setObjectName(QStringLiteral("btReport"));
    btReport->setGeometry(10, 212, 150, 28);
    for (QPushButton* b : {btTable, PrintBut, btClose, btReport})
        b->setAutoDefault(false);

    Memo1 = new QLabel(
        QStringLiteral("Click at any recognized\nlocation except  fovea \nand the largest circle"),
        this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setAlignment(Qt::AlignCenter);
    Memo1->setFont(bold);
    setTextColour(Memo1, Qt::black, Qt::white);
    Memo1->setMargin(6);
    Memo1->adjustSize();
    Memo1->setAttribute(Qt::WA_TransparentForMouseEvents, true);
    Memo1->hide();

    connect(rbDctr, &QRadioButton::clicked, this, &TChoosFrm::rbDctrClick);
    connect(rbSubj, &QRadioButton::clicked, this, &TChoosFrm::rbSubjClick);
    connect(btTable, &QPushButton::clicked, this, &TChoosFrm::btTableClick);
    connect(PrintBut, &QPushButton::clicked, this, &TChoosFrm::PrintButClick);
    connect(btReport, &QPushButton::clicked, this, &TChoosFrm::btReportClick);
    // The button's modal result: the map closes with Cancel.
    connect(btClose, &QPushButton::clicked, this, &QDialog::reject);
}

QFont TChoosFrm::cellFont(const QString& family, int px, bool bold) {
    // The information lines are sized by their line height: scale the em so
    // that ascent plus descent comes out at px.
    QFont f(family);
    f.setBold(bold);
    const int cell = std::max(px, 1);
    f.setPixelSize(cell);
    const int measured = QFontMetrics(f).height();
    if (measured > cell)
        f.setPixelSize(std::max(1, cell * cell / measured));
    while (f.pixelSize() > 1 && QFontMetrics(f).height() > cell)
        f.setPixelSize(f.pixelSize() - 1);
    return f;
}

ResultsView TChoosFrm::view() const {
    return rbDctr->isChecked() ? ResultsView::Specialist : ResultsView::Subject;
}

void TChoosFrm::PrepareResults(int phase, TGridPoint centre) {
    const std::optional<float> adjust = zeltran::PrepareResults(m_session, Map, phase, centre);
    m_sizeAdjustText.clear();
    if (adjust) {
        const QString text = QString::asprintf("%3.2f", double(*adjust));
        // Without a parameter grid to write into, the map shows it itself.
        if (!SetParamGridCell(m_forms, 0, text))
            m_sizeAdjustText = text;
    }
    Invalidate();
}

// ------------------------------------------------------------------ events

void TChoosFrm::FormShow() {
    // The grid or the test field may have changed since the last showing at
    // this size: the rings and nodes follow the ones in force.
    FormResize();
    lbScore->clear();
    TestInfo->show();
    TestInfo1->show();
    GroupBox1->show();
    Map.SelectedPoint = NoPoint;
    TestInfo->clear();
    TestInfo1->clear();
    btClose->setText(QStringLiteral("Close"));
    TestInfo->setPlainText(SubjectInfoLines(m_forms).join(QLatin1Char('\n')));
    TestInfo1->setPlainText(
        ParameterInfoLines(m_session, m_forms, m_sizeAdjustText).join(QLatin1Char('\n')));
    lbContrast->setText(ContrastCaption(m_session, m_forms));
    lbContrast->adjustSize();
}

void TChoosFrm::FormResize() {
    WheelGeometry& g = wheelGeometry();
    Session& s = m_session;
    ComputeWheelGeometry(s);
    const int w = width();
    const int h = height();
    g.MinSide = uint16_t(std::clamp(std::min(w, h), 0, 65535));
    g.R = TruncInt(g.MinSide / 2.0 * s.CosEighthStep);
    // The wheel sits at the right edge, the information at the left.
    g.CX = w - g.R - 2;
    g.CY = h / 2;
    SetPointers(8, Pi / 8);
    SetBackColor(QColor(ScoreColors[2]));
    SetWindowColor(QColor(ScoreColors[0]));
    ComputeScales();

    GroupBox1->move(8, g.CY - GroupBox1->height() / 2);

    const int fh = TruncInt(g.R / 20.0);
    const QFont infoFont = cellFont(QStringLiteral("Arial"), fh, true);
    const int infoHeight = int(std::ceil(fh * 7 * 1.05));
    const int left = TestInfo->x();
    const int top = TestInfo->y();
    // The panels end 15 pixels short of the rim. The rim is measured at the
    // edge of each panel nearest the wheel's centre line, so that no part of a
    // panel covers the wheel.
    const auto rimAt = [&](int y) {
        const double dy = std::min(std::abs(double(g.CY - y)), double(g.R));
        return g.CX - std::sqrt(double(g.R) * g.R - dy * dy);
    };
    const int infoWidth = std::max(
        0, RoundEven(std::min(rimAt(top + infoHeight), rimAt(h - infoHeight - 3))) - left - 15);
    for (QPlainTextEdit* m : {TestInfo, TestInfo1}) {
        m->setFont(infoFont);
        m->resize(infoWidth, infoHeight);
    }
    TestInfo1->move(left, h - infoHeight - 3);
    lbContrast->move(left, TestInfo1->y() - 25);
    lbScore->move(left, TestInfo->y() + TestInfo->height() + 5);

    QFont titleFont = Label1->font();
    titleFont.setPixelSize(std::max(1, RoundEven(g.R / 12.0)));
    Label1->setFont(titleFont);
    Label1->adjustSize();
    Label1->move(w - Label1->width() - 3, 3);

    Memo1->move(w - Memo1->width() - 3, 3);
    Invalidate();
}

void TChoosFrm::FormPaint() {
    QPainter* p = Canvas();
    if (!p)
        return;
    const Session& s = m_session;
    // The contrast warning, unless the polarity line uses the full gray range.
    lbContrast->setVisible(
        ContrastWarningVisible(TestInfo1->toPlainText().split(QLatin1Char('\n')).value(2)));
    const bool labelled = s.ManualMode || view() == ResultsView::Specialist;
    if (labelled) {
        DrawLabelledWheel(*p);
    } else {
        PaintField();
        if (Map.MapCentre.Spoke > 0 && Map.MapCentre.Ring > 0)
            DrawLocalRegion(*p, s, wheelGeometry(), Map.MapCentre, BackColor());
    }
    DrawResults(*p);
    DrawLegend(*p);
    if (Map.SelectedPoint.Spoke > 0) {
        const QPoint at =
            wheelGeometry().NodePixel(Map.SelectedPoint.Spoke, Map.SelectedPoint.Ring);
        DrawMark(*p, at, LetterSize(at), SymbolSize, MarkRed);
    }
    if (Map.CurrentPhase == PhaseGlobal)
        btScoreClick();
    else
        lbScore->clear();
}

void TChoosFrm::DrawLabelledWheel(QPainter& p) {
    const int size = wheelGeometry().LabelSize;
    // The box ShowStimulus draws a label in, so that the labels stay on the disc.
    const StimulusFont labelFont(font(), RoundEven(size * m_session.FontHeightRatio));
    const int baseLetterPx = wheelGeometry().BaseLetterPx;
    zeltran::DrawLabelledWheel(
        p, m_session, wheelGeometry(), WindowColor(), BackColor(),
        [this, size](QPainter&, const QString& text, QPoint at) {
            ShowStimulus(text, at, Qt::black, -1, size);
        },
        [&labelFont, baseLetterPx](const QString& text) {
            return LayoutStimulus(labelFont, text, QPoint(0, 0), baseLetterPx).BoxRect().size();
        });
}

void TChoosFrm::DrawLegend(QPainter& p) {
    // Beside the buttons, between them and the wheel; the printout has it
    // in the same place (the buttons are hidden there).
    const WheelGeometry& g = wheelGeometry();
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(std::clamp(TruncInt(g.R / 28.0), 10, 16));
    const bool withScore = Map.CurrentPhase == PhaseGlobal;
    const int left = GroupBox1->geometry().right() + 12;
    const int wanted = 24 * font.pixelSize();
    const int top = g.CY - ResultsLegendBox(QPoint(left, 0), wanted, font, withScore).height() / 2;
    // Narrower where the rim comes nearer; the legend keeps the width of its
    // rows at least.
    const auto rimAt = [&](int y) {
        const double dy = std::min(std::abs(double(g.CY - y)), double(g.R));
        return g.CX - std::sqrt(double(g.R) * g.R - dy * dy);
    };
    const int bottom = 2 * g.CY - top;
    const int room = TruncInt(std::min(rimAt(top), rimAt(bottom))) - left - 15;
    // Never over the wheel: on a screen too narrow beside it there is none.
    if (room < ResultsLegendBox(QPoint(left, top), 0, font, false).width())
        return;
    DrawResultsLegend(p, view(), QPoint(left, top), std::min(room, wanted), font, withScore);
}

void TChoosFrm::DrawResults(QPainter& p) {
    SymbolSize =
        zeltran::DrawResults(p, m_session, wheelGeometry(), view(), Map.CurrentPhase, rect());
}

void TChoosFrm::btScoreClick() {
    lbScore->setText(ScoreText(ComputePhaseScore(m_session, Map.CurrentPhase)));
    lbScore->adjustSize();
}

void TChoosFrm::paintEvent(QPaintEvent* event) {
    if (!m_printing) {
        TWheel::paintEvent(event);
        return;
    }
    // On a printer the picture is drawn afresh, as lines and shapes.
    QPainter p(this);
    p.fillRect(rect(), WindowColor());
    PaintTo(p);
}

void TChoosFrm::keyPressEvent(QKeyEvent* event) {
    FormKeyDown(event->key());
    event->accept();
}

void TChoosFrm::FormKeyDown(int key) {
    if (key == Qt::Key_Escape || key == Qt::Key_Insert)
        reject();
}

void TChoosFrm::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton)
        FormMouseDown(event->position().toPoint());
    event->accept();
}

void TChoosFrm::FormMouseDown(QPoint at) {
    // Clicks count only while the examiner is asked to pick a node.
    if (!Memo1->isVisibleTo(this))
        return;
    const TGridPoint node = PixelToNode(at);
    if (!NodePickAccepted(m_session, Map, node))
        return;
    const WheelGeometry& g = wheelGeometry();
    const TGridPoint old = Map.SelectedPoint;
    DrawOnCanvas([&](QPainter& p) {
        const QPoint here = g.NodePixel(node.Spoke, node.Ring);
        DrawMark(p, here, LetterSize(here), SymbolSize, MarkRed);
        if (old.Spoke > 0) {
            // The old node gets its score's colour back over the red mark.
            const QPoint there = g.NodePixel(old.Spoke, old.Ring);
            const int score =
                m_session.rec.ScoreMap[Map.CurrentPhase][std::clamp(old.Spoke, 0, MaxSpokes)]
                                      [std::clamp(old.Ring, 0, MaxRings)];
            DrawMark(p, there, LetterSize(there), SymbolSize,
                     QColor(ScoreColors[std::clamp(score, 0, 2)]));
        }
    });
    Map.SelectedPoint = node;
    btClose->setText(QStringLiteral("Go on"));
    btClose->repaint();
}

void TChoosFrm::done(int result) {
    // Clicks stay ignored until the test modes ask for a pick again.
    Memo1->hide();
    TWheel::done(result);
}

void TChoosFrm::rbDctrClick() {
    rbDctr->setChecked(true);
    Invalidate();
}

void TChoosFrm::rbSubjClick() {
    rbSubj->setChecked(true);
    Invalidate();
}

void TChoosFrm::btTableClick() {
    rbDctr->setChecked(true);
    Invalidate();
    TTablForm table(m_session, m_forms, this);
    table.exec();
}

// ------------------------------------------------------------------ printing

void TChoosFrm::PrintButClick() {
    GroupBox1->hide();
    // The pick prompt is for the examiner, not for the page.
    const bool prompt = Memo1->isVisibleTo(this);
    Memo1->hide();
    Label1->show();
    Label1->raise();
    // The page in the window's own resolution, so that its fonts keep their
    // sizes against its shapes; the output stays vector all the same.
    QPrinter printer(QPrinter::ScreenResolution);
    printer.setPageOrientation(width() > height() ? QPageLayout::Landscape : QPageLayout::Portrait);
    printer.setDocName(QStringLiteral("Zeltran Test"));
    const bool accepted = PrintDialog::exec(printer, this);
    if (accepted) {
        if (CheckBox1->isChecked())
            SetWindowColor(Qt::white);
        printWindow(printer);
    }
    SetWindowColor(QColor(ScoreColors[0]));
    GroupBox1->show();
    Label1->hide();
    Memo1->setVisible(prompt);
    Invalidate();
    if (accepted)
        reject();
}

bool TChoosFrm::printWindow(QPrinter& printer) {
    QPainter p;
    if (!p.begin(&printer)) {
        MessageBox::error(QStringLiteral("Unable to print to ") +
                          (printer.outputFileName().isEmpty() ? printer.printerName()
                                                              : printer.outputFileName()));
        return false;
    }
    // The window scaled to fit the page, keeping its proportions.
    const QRect page = p.viewport();
    const double scale = std::min(page.width() / double(std::max(width(), 1)),
                                  page.height() / double(std::max(height(), 1)));
    // Rendered straight onto a printer the window would become one big
    // bitmap; recorded as a picture first, it prints as lines and text.
    QPicture picture;
    {
        QPainter recorder(&picture);
        m_printing = true;
        render(&recorder, QPoint(), QRegion(),
               QWidget::DrawWindowBackground | QWidget::DrawChildren);
        m_printing = false;
    }
    p.scale(scale, scale);
    p.drawPicture(0, 0, picture);
    p.end();
    return true;
}

void TChoosFrm::btReportClick() {
    SaveReportAsPdf(this, m_session, m_forms);
}

} // namespace zeltran
