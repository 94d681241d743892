#include "TWheel.h"

#include "CursorCount.h"
#include "DisplaySync.h"
#include "ExposurePriority.h"
#include "Forms.h"
#include "PerfClock.h"
#include "RadioGroup.h"
#include "Session.h"
#include "SharedRoutines.h"
#include "StimulusFont.h"
#include "Timing.h"

#include <QBitmap>
#include <QCoreApplication>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QPaintEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QSoundEffect>
#include <QUrl>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>

namespace zeltran {

namespace {

const QColor LabelGray(0x80, 0x80, 0x80);
const QColor SurroundColors[2] = {QColor(0, 0, 0), QColor(255, 255, 255)};

// Drops the audio back-end's complaints (no sound device here is normal).
QtMessageHandler g_previousHandler = nullptr;
void audioQuietHandler(QtMsgType type, const QMessageLogContext& ctx, const QString& msg) {
    const char* cat = ctx.category ? ctx.category : "";
    if (std::strncmp(cat, "qt.multimedia", 13) == 0 ||
        msg.startsWith(QLatin1String("PulseAudioService")) ||
        msg == QLatin1String("No audio device detected"))
        return;
    if (g_previousHandler)
        g_previousHandler(type, ctx, msg);
    else
        qt_message_output(type, ctx, msg);
}

void installAudioQuietHandler() {
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    g_previousHandler = qInstallMessageHandler(audioQuietHandler);
}

double seconds(int64_t ticks, int64_t frequency) {
    return double(ticks) / double(frequency);
}

// Copies rows of one image into another at a point, clipped to both.
void pasteRows(QImage& dst, const QImage& src, QPoint at) {
    const QRect target = QRect(at, src.size()).intersected(dst.rect());
    if (target.isEmpty() || src.format() != dst.format())
        return;
    const int bpp = dst.depth() / 8;
    const int dx = target.left() - at.x();
    const int dy = target.top() - at.y();
    for (int y = 0; y < target.height(); ++y)
        std::memcpy(dst.scanLine(target.top() + y) + target.left() * bpp,
                    src.constScanLine(dy + y) + dx * bpp, size_t(target.width()) * bpp);
}

} // namespace

TWheel::TWheel(Session& session, Forms& forms, QWidget* parent)
    : QDialog(parent), m_session(session), m_forms(forms) {
    setObjectName(QStringLiteral("Wheel"));
    setWindowTitle(QStringLiteral("Test in progress                 (4 invisible labels!)"));
    setWindowFlag(Qt::FramelessWindowHint, true);
    setWindowState(Qt::WindowFullScreen);
    // The canvas covers every pixel: no background erase before painting.
    setAttribute(Qt::WA_OpaquePaintEvent, true);
    setAttribute(Qt::WA_NoSystemBackground, true);
    QFont f(QStringLiteral("Arial"));
    f.setPixelSize(17);
    f.setBold(true);
    setFont(f);
    SetWindowColor(SurroundColors[0]);
    m_backColor = QColor::fromRgb(GrayColor(m_session, m_session.myBackgrInd));
    m_syncWithServer = QGuiApplication::platformName() == QLatin1String("xcb");
    createControls();
    FormCreate();
}

TWheel::~TWheel() = default;

void TWheel::createControls() {
    QFont labelFont(QStringLiteral("Arial"));
    labelFont.setPixelSize(13);
    auto makeLabel = [&](const char* name, int w, int h, Qt::Alignment align) {
        auto* l = new QLabel(this);
        l->setObjectName(QLatin1String(name));
        l->setFont(labelFont);
        l->resize(w, h);
        l->setAlignment(align | Qt::AlignVCenter);
        l->setAttribute(Qt::WA_TransparentForMouseEvents, true);
        SetLabelColor(l, LabelGray);
        l->hide();
        return l;
    };
    UpRight = makeLabel("UpRight", 185, 40, Qt::AlignRight);
    DownLeft = makeLabel("DownLeft", 193, 16, Qt::AlignLeft);
    DownRight = makeLabel("DownRight", 197, 16, Qt::AlignRight);
    UpLeft = makeLabel("UpLeft", 249, 25, Qt::AlignLeft);

    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFrameShape(QFrame::Panel);
    Panel1->setFrameShadow(QFrame::Raised);
    Panel1->setAutoFillBackground(true);
    Panel1->setGeometry(8, 8, 249, 153);
    QFont panelFont(QStringLiteral("DejaVu Sans"));
    panelFont.setPixelSize(13);
    panelFont.setBold(true);
    Panel1->setFont(panelFont);
    rgCursors = new RadioGroup(QStringLiteral("Cursor"),
                               {QStringLiteral("1-dot cursor"), QStringLiteral("2-dot cursor"),
                                QStringLiteral("Arrow cursor")},
                               Panel1);
    rgCursors->setObjectName(QStringLiteral("rgCursors"));
    rgCursors->setGeometry(6, 4, 140, 100);
    rgCursors->SetItemIndex(0);
    rgTarget = new RadioGroup(QStringLiteral("Target"),
                              {QStringLiteral("Letter"), QStringLiteral("Word")}, Panel1);
    rgTarget->setObjectName(QStringLiteral("rgTarget"));
    rgTarget->setGeometry(152, 4, 91, 100);
    rgTarget->SetItemIndex(0);
    btSave = new QPushButton(QStringLiteral("&Save and  close"), Panel1);
    btSave->setObjectName(QStringLiteral("btSave"));
    btSave->setGeometry(6, 112, 237, 34);
    btSave->setAutoDefault(false);
    Panel1->hide();

    connect(rgCursors, &RadioGroup::itemClicked, this, &TWheel::rgCursorsClick);
    // The button's modal result: the test screen closes with Cancel.
    connect(btSave, &QPushButton::clicked, this, &QDialog::reject);
}

void TWheel::FormCreate() {
    // The one- and two-dot cursors are built from the field colour when they
    // are applied (DotCursor); here only the initial choice.
    setCursor(DotCursor(1));
}

QCursor TWheel::DotCursor(int dots) const {
    // A 32 × 32 cursor whose only visible pixels sit at the hot spot: one, or
    // a 2 × 2 block. X has no screen-inverting cursor pixels, so the dot takes
    // the colour that stands out on the field.
    // Index 1 is a set bit (Qt::color1): in the mask a pixel shown, in the
    // bitmap a black one; index 0 a clear bit. (A mono image's own colour
    // table runs the other way round and would turn both bitmaps over.)
    const QList<QRgb> bitColours{QColor(Qt::color0).rgb(), QColor(Qt::color1).rgb()};
    QImage bits(32, 32, QImage::Format_Mono);
    QImage mask(32, 32, QImage::Format_Mono);
    bits.setColorTable(bitColours);
    mask.setColorTable(bitColours);
    bits.fill(0);
    mask.fill(0);
    // The field the cursor will be seen on: on the test screen the one of
    // the polarity in force, which may have changed since the last showing.
    const QColor field =
        IsTestScreen() ? QColor::fromRgb(GrayColor(m_session, m_session.myBackgrInd)) : m_backColor;
    const bool darkDot = field.lightness() >= 128;
    const int n = dots >= 2 ? 2 : 1;
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            bits.setPixel(x, y, darkDot ? 1 : 0);
            mask.setPixel(x, y, 1);
        }
    return QCursor(QBitmap::fromImage(bits), QBitmap::fromImage(mask), 0, 0);
}

bool TWheel::IsTestScreen() const {
    return m_forms.Wheel == this;
}

// ------------------------------------------------------------------ geometry

void TWheel::ComputeGeometry() {
    m_geo.ComputeGeometry(m_session, width(), height());
}
void TWheel::ComputeScales() {
    m_geo.ComputeScales(m_session);
}
void TWheel::SetPointers(uint8_t count, double start) {
    m_geo.SetPointers(count, start);
}
int TWheel::LetterSize(QPoint p) const {
    return m_geo.LetterSize(m_session, p);
}
QPoint TWheel::PolarToPixel(double direction, double eccentricity) const {
    return m_geo.PolarToPixel(direction, eccentricity);
}
PolarPos TWheel::PixelToPolar(QPoint p) const {
    return m_geo.PixelToPolar(p);
}
PolarPos TWheel::NodeToPolar(int spoke, int ring) const {
    return m_geo.NodeToPolar(spoke, ring);
}
TGridPoint TWheel::PixelToNode(QPoint p) const {
    return m_geo.PixelToNode(p);
}
QPoint TWheel::RotatePoint(int x, int y, double angle) const {
    return m_geo.RotatePoint(x, y, angle);
}
bool TWheel::PointerOverlap(QPoint p) const {
    return m_geo.PointerOverlap(m_session, p);
}
double TWheel::PointerDistance(QPoint p) const {
    return m_geo.PointerDistance(p);
}
void TWheel::ComputeMinSizeAdjust() {
    m_geo.ComputeMinSizeAdjust(m_session);
    m_minSizeScale = m_geo.PxPerArcmin;
}

void TWheel::LayOutForItsScreen() {
    if (!isVisible())
        if (const QScreen* sc = subjectScreen())
            resize(sc->geometry().size());
    ComputeGeometry();
    if (m_geo.PxPerArcmin != m_minSizeScale)
        ComputeMinSizeAdjust();
    Invalidate();
}

// ------------------------------------------------------------------ colours

void TWheel::SetWindowColor(const QColor& c) {
    // Kept apart from the palette, which the examiner's panel inherits.
    m_windowColor = c;
    m_canvasDirty = true;
}

FieldColors TWheel::Colors() const {
    return FieldColors{WindowColor(), m_backColor, m_session.CentFix};
}

void TWheel::SetLabelColor(QLabel* label, const QColor& colour) {
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, colour);
    label->setPalette(pal);
}

// ------------------------------------------------------------------ events

void TWheel::FormShow() {
    m_backColor = QColor::fromRgb(GrayColor(m_session, m_session.myBackgrInd));
    SetWindowColor(m_session.myForegrInd > m_session.myBackgrInd ? SurroundColors[1]
                                                                 : SurroundColors[0]);
    for (QLabel* l : {UpLeft, UpRight, DownLeft, DownRight})
        l->show();
    // The dot cursor in the colour that stands out on this field.
    if (IsTestScreen() && !Panel1->isVisible())
        ApplyCursorChoice();
    if (!m_session.ManualMode)
        SetCursorCount(-1);
}

void TWheel::FormPaint() {
    PaintField();
}

void TWheel::FormResize() {
    ComputeGeometry();
}

void TWheel::placeLabels() {
    const int w = width();
    const int h = height();
    UpLeft->move(8, 8);
    UpRight->move(w - UpRight->width() - 8, 8);
    DownLeft->move(8, h - DownLeft->height() - 8);
    DownRight->move(w - DownRight->width() - 8, h - DownRight->height() - 8);
}

QScreen* TWheel::subjectScreen() const {
    if (m_forms.Wheel && m_forms.Wheel != this)
        if (QScreen* sc = m_forms.Wheel->screen())
            return sc;
    return screen();
}

void TWheel::showEvent(QShowEvent* event) {
    // Without a window manager a full-screen request is not enough. A
    // full-screen wheel takes the whole of the subject's screen, panels and
    // docks included, so that every full-screen wheel lays its disc out
    // from the same rectangle.
    if (windowState() & Qt::WindowFullScreen) {
        if (QScreen* sc = subjectScreen())
            if (geometry() != sc->geometry())
                setGeometry(sc->geometry());
    } else if (windowState() & Qt::WindowMaximized) {
        if (QScreen* sc = screen())
            if (geometry() != sc->availableGeometry())
                setGeometry(sc->availableGeometry());
    }
    QDialog::showEvent(event);
    FormShow();
    Invalidate();
}

void TWheel::hideEvent(QHideEvent* event) {
    // The cursor hidden for the subject comes back with the examiner's windows.
    if (IsTestScreen() && CursorDisplayCount() < 0)
        SetCursorCount(0);
    QDialog::hideEvent(event);
}

void TWheel::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    ensureCanvas();
    placeLabels();
    FormResize();
    m_canvasDirty = true;
}

void TWheel::paintEvent(QPaintEvent* event) {
    ensureCanvas();
    if (m_canvasDirty && !m_painter)
        redrawCanvas();
    QPainter p(this);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    for (const QRect& r : event->region())
        p.drawImage(r, m_canvas, deviceRect(r));
}

void TWheel::rgCursorsClick() {
    ApplyCursorChoice();
    Panel1->hide();
}

void TWheel::ApplyCursorChoice() {
    switch (rgCursors->ItemIndex()) {
    case 0:
        setCursor(DotCursor(1));
        break;
    case 1:
        setCursor(DotCursor(2));
        break;
    default:
        setCursor(Qt::ArrowCursor);
        break;
    }
}

// ------------------------------------------------------------------ canvas

QRect TWheel::deviceRect(const QRect& r) const {
    const qreal dpr = m_canvas.devicePixelRatio();
    if (dpr == 1.0)
        return r;
    return QRectF(r.x() * dpr, r.y() * dpr, r.width() * dpr, r.height() * dpr).toAlignedRect();
}

void TWheel::ensureCanvas() {
    const qreal dpr = devicePixelRatioF();
    const QSize want = (QSizeF(size()) * dpr).toSize();
    if (m_canvas.size() == want && m_canvas.devicePixelRatio() == dpr)
        return;
    m_canvas = QImage(want.expandedTo(QSize(1, 1)), QImage::Format_RGB32);
    m_canvas.setDevicePixelRatio(dpr);
    m_canvas.fill(WindowColor());
    m_canvasDirty = true;
}

void TWheel::redrawCanvas() {
    ensureCanvas();
    QPainter p(&m_canvas);
    p.fillRect(rect(), WindowColor());
    m_painter = &p;
    FormPaint();
    m_painter = nullptr;
    m_canvasDirty = false;
}

void TWheel::readyCanvas() {
    ensureCanvas();
    if (m_canvasDirty) {
        redrawCanvas();
        FlushCanvas(rect());
    }
}

void TWheel::Invalidate() {
    m_canvasDirty = true;
    update();
}

void TWheel::Repaint() {
    m_canvasDirty = true;
    if (isVisible())
        repaint();
    else
        redrawCanvas();
}

void TWheel::PaintTo(QPainter& painter) {
    QPainter* previous = m_painter;
    m_painter = &painter;
    FormPaint();
    m_painter = previous;
}

void TWheel::DrawOnCanvas(const std::function<void(QPainter&)>& draw, const QRect& area) {
    if (m_painter) {
        draw(*m_painter);
        return;
    }
    readyCanvas();
    {
        QPainter p(&m_canvas);
        m_painter = &p;
        draw(p);
        m_painter = nullptr;
    }
    FlushCanvas(area.isEmpty() ? rect() : area);
}

void TWheel::FlushCanvas(const QRect& area) {
    const QRect r = area.intersected(rect());
    if (r.isEmpty() || !isVisible())
        return;
    repaint(r);
    // Under X the flush is only queued; a round trip makes it complete.
    if (m_syncWithServer)
        CompleteDisplayFlush();
}

// ------------------------------------------------------------------ drawing

void TWheel::PaintField() {
    DrawOnCanvas([this](QPainter& p) { zeltran::PaintField(p, m_geo, Colors()); },
                 FieldRect(m_geo));
}

void TWheel::ClearField() {
    DrawOnCanvas([this](QPainter& p) { zeltran::ClearField(p, m_geo, Colors()); },
                 FieldRect(m_geo));
}

void TWheel::DrawPointers() {
    DrawOnCanvas([this](QPainter& p) { zeltran::DrawPointers(p, m_geo, Colors()); },
                 FieldRect(m_geo));
}

void TWheel::RotatePointers(double step) {
    DrawOnCanvas([this, step](QPainter& p) { zeltran::RotatePointers(p, m_geo, step, Colors()); },
                 FieldRect(m_geo));
}

void TWheel::DrawFixation(bool on) {
    DrawOnCanvas([this, on](QPainter& p) { zeltran::DrawFixation(p, m_geo, on, Colors()); },
                 FixationRect(m_geo));
}

QString TWheel::SpaceLetters(const QString& text) const {
    return zeltran::SpaceLetters(text, m_session.LetterSpacing);
}

void TWheel::SetStatus(const QString& text) {
    DownLeft->setText(text);
    QString kind;
    if (rgTarget->ItemIndex() == 0)
        kind = QStringLiteral("Letters");
    else if (rgTarget->ItemIndex() == 1)
        kind = QStringLiteral("Words");
    DownRight->setText(
        QString::asprintf("%s. Size adj. %4.2f", qPrintable(kind), double(m_session.SizeAdjust)));
}

void TWheel::OpenTone() {
    installAudioQuietHandler();
    if (!MediaPlayer1) {
        MediaPlayer1 = new QSoundEffect(this);
        MediaPlayer1->setObjectName(QStringLiteral("MediaPlayer1"));
    }
    MediaPlayer1->setSource(QUrl::fromLocalFile(m_session.filePath(QStringLiteral("MySine.wav"))));
}

void TWheel::PlayTone() {
    // Rewind and play without waiting; a missing device or file plays nothing.
    if (!MediaPlayer1)
        OpenTone();
    MediaPlayer1->stop();
    MediaPlayer1->play();
}

StimulusShape TWheel::stimulusShape(bool word) const {
    if (!IsTestScreen() || word)
        return StimulusShape::Text;
    switch (m_session.StimType) {
    case StimTumblingE:
        return StimulusShape::TumblingE;
    case StimLandoltC:
        return StimulusShape::LandoltC;
    default:
        return StimulusShape::Text;
    }
}

double TWheel::eraseAllowance(double onsetFlush) const {
    // The interval seen runs from the flush that showed the stimulus to the
    // one that removed it; the wait leaves room for the removal, predicted
    // by the median of the recent ones, or by this stimulus' own flush.
    const int n = m_eraseCount;
    if (n == 0)
        return onsetFlush;
    std::array<double, 9> recent = m_eraseCosts;
    std::nth_element(recent.begin(), recent.begin() + n / 2, recent.begin() + n);
    return recent[n / 2];
}

void TWheel::ShowStimulus(const QString& text, QPoint p, const QColor& colour, double duration,
                          double size, bool word) {
    const int64_t freq =
        m_session.PerfFrequency > 0 ? m_session.PerfFrequency : QueryPerfFrequency();
    const int64_t tCall = QueryPerfCounter();
    // Inside FormPaint (or printing) nothing can be timed: the stimulus stays.
    const bool painting = m_painter != nullptr;
    const bool timed = duration >= 0 && !painting;
    if (!painting)
        readyCanvas();
    // The gray palette needs no selecting on a true-colour canvas.

    const StimulusFont stimFont(font(), RoundEven(size * m_session.FontHeightRatio));
    m_letterSizeMM = m_geo.R > 0 ? size * m_session.WheelDiam / (0.2 * m_geo.R) : 0.0;
    const StimulusLayout layout = LayoutStimulus(stimFont, text, p, m_geo.BaseLetterPx);
    const StimulusShape shape = stimulusShape(word);
    const QRect area = StimulusRect(shape, p, size, layout);
    const QColor back = m_backColor;
    const bool foveal = m_session.CentFix && std::hypot(double(p.x() - m_geo.CX),
                                                        double(p.y() - m_geo.CY)) <= m_geo.FixOuter;
    const QRect fixArea = foveal ? FixationRect(m_geo) : QRect();

    StimulusTiming timing;
    timing.requested = duration;

    if (painting) {
        QPainter& painter = *m_painter;
        FillEllipse(painter, layout.BoxRect(), back);
        if (foveal)
            zeltran::DrawFixation(painter, m_geo, false, Colors());
        DrawStimulusShape(painter, shape, text, p, colour, back, size, stimFont, layout);
        m_timing = timing;
        return;
    }

    const QRect devArea = deviceRect(area).intersected(m_canvas.rect());
    const QImage saved = timed ? m_canvas.copy(devArea) : QImage();
    {
        QPainter painter(&m_canvas);
        FillEllipse(painter, layout.BoxRect(), back);
    }
    if (foveal) {
        // The fixation mark goes 0.2 s before the stimulus comes.
        {
            QPainter painter(&m_canvas);
            zeltran::DrawFixation(painter, m_geo, false, Colors());
        }
        FlushCanvas(area | fixArea);
        PreciseWait(0.2, freq);
    }
    if (IsTestScreen()) {
        PlayTone();
        // Let the tone start. The examiner's keys stay queued for the answer.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
    // From here to the removal nothing may run late.
    std::optional<ExposurePriority> priority;
    if (timed)
        priority.emplace();
    {
        QPainter painter(&m_canvas);
        DrawStimulusShape(painter, shape, text, p, colour, back, size, stimFont, layout);
    }
    const int64_t tFlush = QueryPerfCounter();
    FlushCanvas(area);
    const int64_t tOn = QueryPerfCounter();
    timing.onsetLatency = seconds(tOn - tCall, freq);
    timing.onsetFlush = seconds(tOn - tFlush, freq);
    if (!timed) {
        m_timing = timing;
        return;
    }

    // The canvas takes its old picture back at once (the fixation mark, then
    // the saved area in one copy, which takes the stimulus and the cleared
    // ellipse away together). Nothing shows the canvas before the flush at
    // the end of the wait, so only that flush lies on the timed path.
    if (foveal) {
        QPainter painter(&m_canvas);
        zeltran::DrawFixation(painter, m_geo, true, Colors());
    }
    pasteRows(m_canvas, saved, devArea.topLeft());
    // A burst of slow flushes (a busy machine) must not cut a stimulus short:
    // no flush of a stimulus area takes longer than a few milliseconds.
    constexpr double maxAllowance = 0.005;
    const double allowance =
        std::clamp(eraseAllowance(timing.onsetFlush), 0.0, std::min(duration, maxAllowance));
    const double elapsed = seconds(QueryPerfCounter() - tOn, freq);
    PreciseWait(std::max(0.0, duration - allowance - elapsed), freq);
    const int64_t tWaited = QueryPerfCounter();
    FlushCanvas(area | fixArea);
    const int64_t tOff = QueryPerfCounter();

    timing.timed = true;
    timing.realtime = priority && priority->raised();
    timing.exposure = seconds(tOff - tOn, freq);
    timing.eraseCost = seconds(tOff - tWaited, freq);
    timing.eraseAllowance = allowance;
    m_eraseCosts[m_eraseNext] = timing.eraseCost;
    m_eraseNext = (m_eraseNext + 1) % int(m_eraseCosts.size());
    m_eraseCount = std::min(m_eraseCount + 1, int(m_eraseCosts.size()));
    m_timing = timing;
}

} // namespace zeltran
