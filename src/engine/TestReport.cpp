/*
 * Paints a one-page report of a test and saves it as a PDF. PaintTestReport lays the page out from
 * the top down: a header of detail fields, one results map per phase that holds trials, a line of
 * symbol keys, then the Threshold and Words tables beside a chart of letter size against
 * eccentricity, and a footer. Units turns millimetres and points into device pixels, so the same
 * painting serves any resolution. The Session is shared and changed on the way: tableOf sorts the
 * trials and drawMap recomputes the wheel geometry, so PaintTestReport restores TrialOrder before
 * it returns. SaveTestReportPdf paints at 600 dpi through a QSaveFile, and PaperFromLocale picks
 * the paper size.
 */
#include "TestReport.h"

#include "ResultsDrawing.h"
#include "ResultsLegend.h"
#include "ResultsTable.h"
#include "Scoring.h"
#include "Session.h"
#include "SharedRoutines.h"
#include "VisualAngle.h"
#include "WheelGeometry.h"

#include <QFontMetrics>
#include <QLocale>
#include <QMap>
#include <QPainter>
#include <QPainterPath>
#include <QPdfWriter>
#include <QSaveFile>

#include <algorithm>
#include <array>
#include <clocale>
#include <cmath>
#include <langinfo.h>
#include <vector>

namespace zeltran {

namespace {

constexpr double Pi = 3.14159265358979323846;

// Lengths on the page are given in millimetres and points and drawn in the
// device's pixels.
struct Units {
    // At 600 dpi, mm(14) is 14 × 600 / 25.4 = 330.7, rounded to 331 pixels. An 8 pt font gets 8 ×
    // 600 / 72 = 66.7, so 67 pixels. Fonts and pens never fall below one pixel.
    int dpi;
    int mm(double v) const { return int(std::lround(v * dpi / 25.4)); }
    QFont font(double pt, bool bold = false) const {
        QFont f(QStringLiteral("DejaVu Sans"));
        f.setPixelSize(std::max(1, int(std::lround(pt * dpi / 72.0))));
        f.setBold(bold);
        return f;
    }
    QPen pen(const QColor& c, double pt = 0.5) const {
        return QPen(c, std::max(1.0, pt * dpi / 72.0), Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
    }
};

int trialCount(const Session& s, int phase) {
    // Clamped so that loops over the trials stay inside the record's arrays whatever the stored
    // count is.
    return std::clamp<int>(s.rec.PhaseTrialCount[phase], 0, MaxTrials);
}

// Text in a box, cut with an ellipsis rather than run past it.
void drawFitted(QPainter& p, const QRect& box, int flags, const QString& text) {
    const QString shown = p.fontMetrics().elidedText(text, Qt::ElideRight, box.width());
    p.drawText(box, flags, shown);
}

// ---- header ------------------------------------------------------------------------

int drawHeader(QPainter& p, const Units& u, const QRect& area, const ReportContent& c) {
    // Returns the y just below the header's closing rule; the rest of the page is laid out from
    // that y.
    int y = area.top();
    p.setPen(Qt::black);
    p.setFont(u.font(15, true));
    const int titleHeight = p.fontMetrics().height();
    QFont small = u.font(9);
    p.drawText(QRect(area.left(), y, area.width() * 2 / 3, titleHeight),
               Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Zeltran central vision test"));
    p.setFont(u.font(10, true));
    // The subtitle's box covers the right two thirds and is elided to that width.
    drawFitted(p, QRect(area.left() + area.width() / 3, y, area.width() * 2 / 3, titleHeight),
               Qt::AlignRight | Qt::AlignVCenter, c.subtitle);
    y += titleHeight + u.mm(1);
    p.setFont(u.font(12, true));
    const int subjectHeight = p.fontMetrics().height();
    drawFitted(p, QRect(area.left(), y, area.width(), subjectHeight),
               Qt::AlignLeft | Qt::AlignVCenter, c.title);
    y += subjectHeight + u.mm(1.5);
    p.setPen(u.pen(Qt::black, 0.8));
    p.drawLine(area.left(), y, area.right(), y);
    y += u.mm(2);

    // The details in three columns, read down each column.
    constexpr int Columns = 3;
    // The columns are filled top to bottom. Seven fields give three rows: fields 0–2 in the first
    // column, 3–5 in the second and 6 in the third.
    const int rows = int((c.fields.size() + Columns - 1) / Columns);
    const int colWidth = area.width() / Columns;
    QFont label = u.font(8, true);
    QFont value = u.font(8);
    const int lineHeight = QFontMetrics(value).height() + u.mm(0.6);
    // Each column as wide a label column as its own labels need.
    std::array<int, Columns> labelWidths{};
    for (int i = 0; i < c.fields.size(); ++i) {
        // The max with 1 guards against an empty list, and the min keeps any index inside the
        // three columns.
        int& w = labelWidths[std::min(i / std::max(rows, 1), Columns - 1)];
        w = std::max(w, QFontMetrics(label).horizontalAdvance(c.fields[i].label + ": "));
    }
    p.setPen(Qt::black);
    for (int i = 0; i < c.fields.size(); ++i) {
        const int col = i / std::max(rows, 1);
        const int row = i % std::max(rows, 1);
        // A label never takes more than half its column, so some room is always left for the
        // value.
        const int labelWidth = std::min(labelWidths[std::min(col, Columns - 1)], colWidth / 2);
        const int x = area.left() + col * colWidth;
        const int top = y + row * lineHeight;
        p.setFont(label);
        drawFitted(p, QRect(x, top, labelWidth, lineHeight), Qt::AlignLeft | Qt::AlignVCenter,
                   c.fields[i].label + QStringLiteral(":"));
        p.setFont(value);
        drawFitted(p, QRect(x + labelWidth, top, colWidth - labelWidth - u.mm(2), lineHeight),
                   Qt::AlignLeft | Qt::AlignVCenter, c.fields[i].value);
    }
    y += rows * lineHeight + u.mm(1.5);
    p.setPen(u.pen(Qt::black, 0.8));
    p.drawLine(area.left(), y, area.right(), y);
    return y + u.mm(2);
}

// ---- maps --------------------------------------------------------------------------

void drawMap(QPainter& p, const Units& u, Session& s, int phase, const QRect& disc) {
    // Each map gets its own WheelGeometry, scaled so the wheel fills the disc. MinSide is clamped
    // to what a uint16_t holds.
    WheelGeometry g;
    ComputeWheelGeometry(s);
    g.R = disc.width() / 2;
    g.MinSide = uint16_t(std::clamp(disc.width(), 0, 65535));
    g.CX = disc.center().x();
    g.CY = disc.center().y();
    g.SetPointers(8, Pi / 8);
    g.ComputeScales(s);
    const QFont labelFont = u.font(5.5);
    const QFontMetrics fm(labelFont);
    // The extra 4 pixels of width give each label box a margin. The same measure decides the
    // placement in DrawLabelledWheel and the white box in label.
    const auto measure = [fm](const QString& text) {
        return QSize(fm.horizontalAdvance(text) + 4, fm.height());
    };
    // The labels are drawn after the rim, so that it never crosses them.
    QList<std::pair<QString, QPoint>> labels;
    const auto collect = [&](QPainter&, const QString& text, QPoint at) {
        labels << std::make_pair(text, at);
    };
    const auto label = [&](QPainter& painter, const QString& text, QPoint at) {
        const QSize size = measure(text);
        const QRect box(at.x() - size.width() / 2, at.y() - size.height() / 2, size.width(),
                        size.height());
        painter.save();
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::white);
        painter.drawRect(box);
        painter.setFont(labelFont);
        painter.setPen(Qt::black);
        // The white box hides the wheel's lines under the label; the text is trimmed so the box
        // centres it.
        painter.drawText(box, Qt::AlignCenter, text.trimmed());
        painter.restore();
    };
    DrawLabelledWheel(p, s, g, Qt::white, Qt::white, collect, measure);
    // The rim in a line the page shows (the wheel's own is one device pixel).
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(u.pen(Qt::black, 0.6));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QPoint(g.CX, g.CY), g.R, g.R);
    p.restore();
    for (const auto& [text, at] : labels)
        label(p, text, at);
    // The frame DrawResults puts around its window: here a square about the disc.
    DrawResults(p, s, g, ResultsView::Specialist, phase,
                disc.adjusted(-u.mm(1), -u.mm(1), u.mm(1), u.mm(1)));
}

// The key to the symbols, in one line.
int drawKey(QPainter& p, const Units& u, int left, int top, int width) {
    // Returns the key's line height. Each symbol has radius h/3 and is centred 2r into its slot,
    // its text starts 5r in, and 6 mm separate the entries. Each text box is cut to the width
    // still left.
    p.setFont(u.font(7));
    const int h = p.fontMetrics().height();
    int x = left;
    for (const LegendRow& row : LegendRows) {
        const int r = h / 3;
        DrawSymbol(p, ResultsView::Specialist, x + 2 * r, top + h / 2, r, r, 2, row.score);
        x += 5 * r;
        const QString text = QString::fromLatin1(row.text);
        const int w = p.fontMetrics().horizontalAdvance(text);
        p.setPen(Qt::black);
        p.drawText(QRect(x, top, std::min(w + u.mm(1), left + width - x), h),
                   Qt::AlignLeft | Qt::AlignVCenter, text);
        x += w + u.mm(6);
    }
    return h;
}

// ---- tables ------------------------------------------------------------------------

struct TableBlock {
    int phase;
    QList<QStringList> rows; // title row first
};

// Sorting rewrites the session's trial order, which PaintTestReport restores. Each millimetre row
// gets the logMAR table's column 5 appended, making seven columns. value() gives an empty cell if
// the logMAR table is shorter.
TableBlock tableOf(Session& s, int phase) {
    SortTrials(s, phase);
    const QList<QStringList> mm = ResultsTableRows(s, phase, UnitMM);
    const QList<QStringList> logmar = ResultsTableRows(s, phase, UnitLogMAR);
    TableBlock b{phase, {}};
    for (int r = 0; r < mm.size(); ++r) {
        QStringList row = mm[r];
        row << logmar.value(r).value(5);
        b.rows << row;
    }
    return b;
}

// The tables one under the other, in as many columns as the width gives
// room for; rows that find no room on the page are counted at the end.
void drawTables(QPainter& p, const Units& u, const QRect& area, const QList<TableBlock>& blocks) {
    // The seven fractions of a column's width add up to 1.
    static const double widths[] = {0.12, 0.14, 0.17, 0.16, 0.13, 0.13, 0.15};
    int lines = 0;
    for (const TableBlock& b : blocks)
        lines += int(b.rows.size()) + 1; // the caption and the rows
    const int gap = u.mm(4);
    // One column per 62 mm plus the gap, from one to three. A 180 mm area gives (180 + 4) / (62 +
    // 4) = 2 columns.
    const int columns = std::clamp((area.width() + gap) / (u.mm(62) + gap), 1, 3);
    const int colWidth = (area.width() - (columns - 1) * gap) / columns;
    // Rows of 3.8 mm when all fit, down to 3.0 mm; then what fits.
    const int needed = (lines + columns - 1) / columns;
    // Example: 80 mm of height and 30 lines in 2 columns need 15 lines a column. 80 / 15 = 5.3 mm
    // is clamped to 3.8 mm, so 21 lines fit in each column.
    const int rowHeight = std::clamp(area.height() / std::max(needed, 1), u.mm(3.0), u.mm(3.8));
    const int perColumn = std::max(1, area.height() / rowHeight);
    const bool overflow = needed > perColumn;
    // The last line of the last column tells what was left out.
    const int capacity = columns * perColumn - (overflow ? 1 : 0);
    // The text is 60% of the row height, converted from pixels back to points.
    const QFont body = u.font(rowHeight * 72.0 / u.dpi * 0.6);
    QFont bold = body;
    bold.setBold(true);
    int line = 0;
    int trialsLeft = 0;
    for (const TableBlock& b : blocks) {
        // r = −1 is the block's caption, r = 0 its title row, and the trial rows follow.
        for (int r = -1; r < b.rows.size(); ++r) {
            if (line >= capacity) {
                // This counts the data rows left undrawn. If the stop falls at the caption or the
                // title row, every trial row is counted. For a title plus 10 trials stopping at r
                // = 4, that gives 11 − 4 = 7.
                trialsLeft += int(b.rows.size()) - std::max(r, 1);
                break;
            }
            // Lines go down one column and then into the next, so line / perColumn picks the
            // column.
            const int left = area.left() + (line / perColumn) * (colWidth + gap);
            const int y = area.top() + (line % perColumn) * rowHeight;
            ++line;
            p.setPen(Qt::black);
            if (r < 0) {
                p.setFont(bold);
                p.drawText(QRect(left, y, colWidth, rowHeight), Qt::AlignLeft | Qt::AlignVCenter,
                           QStringLiteral("%1 phase").arg(QLatin1String(PhaseNames[b.phase])));
                continue;
            }
            p.setFont(r == 0 ? bold : body);
            int x = left;
            for (int c = 0; c < b.rows[r].size() && c < 7; ++c) {
                const int w = int(colWidth * widths[c]);
                // Columns 2 and 3 are centred and the rest right-aligned; any cell past the
                // seventh is left out.
                const int align = (c == 2 || c == 3 ? Qt::AlignHCenter : Qt::AlignRight);
                drawFitted(p, QRect(x, y, w - u.mm(0.8), rowHeight), align | Qt::AlignVCenter,
                           b.rows[r][c].trimmed());
                x += w;
            }
            if (r == 0) {
                p.setPen(u.pen(Qt::black, 0.4));
                p.drawLine(left, y + rowHeight - 1, left + colWidth - u.mm(0.8), y + rowHeight - 1);
            }
        }
    }
    if (trialsLeft > 0) {
        // The note goes in the slot that capacity kept free, the last line of the last column.
        const int left = area.left() + (columns - 1) * (colWidth + gap);
        p.setFont(body);
        p.setPen(Qt::black);
        drawFitted(
            p, QRect(left, area.top() + (perColumn - 1) * rowHeight, colWidth, rowHeight),
            Qt::AlignLeft | Qt::AlignVCenter,
            QStringLiteral("\u2026 and %1 more trials (zeltran-cli table, csv)").arg(trialsLeft));
    }
}

// ---- chart -------------------------------------------------------------------------

struct Point {
    double ecc;
    double logmar;
    bool recognised;
};

const QColor SeriesColours[] = {QColor(0x1f, 0x77, 0xb4), QColor(0xd6, 0x27, 0x28),
                                QColor(0x2c, 0xa0, 0x2c), QColor(0xff, 0x7f, 0x0e),
                                QColor(0x94, 0x67, 0xbd), QColor(0x8c, 0x56, 0x4b),
                                QColor(0xe3, 0x77, 0xc2), QColor(0x17, 0xbe, 0xcf)};

// Shapes cycle every three: circle, square, triangle. An open marker is filled with white so that
// lines do not show through it.
void drawMarker(QPainter& p, int shape, QPointF c, double r, const QColor& colour, bool filled,
                double penWidth) {
    p.setPen(QPen(colour, penWidth));
    p.setBrush(filled ? QBrush(colour) : QBrush(Qt::white));
    switch (shape % 3) {
    case 0:
        p.drawEllipse(c, r, r);
        break;
    case 1:
        p.drawRect(QRectF(c.x() - r, c.y() - r, 2 * r, 2 * r));
        break;
    default:
        p.drawPolygon(
            QPolygonF({QPointF(c.x(), c.y() - 1.2 * r), QPointF(c.x() + 1.1 * r, c.y() + 0.8 * r),
                       QPointF(c.x() - 1.1 * r, c.y() + 0.8 * r)}));
        break;
    }
}

// Returns the smallest of 1, 2, 5 or 10 times a power of ten that is at least range / wanted. For
// range 1.8 and 8 wanted, raw = 0.225 and mag = 0.1, so 0.1 and 0.2 fall short and 0.5 is
// returned. The callers pass ranges of at least 0.2 (y) and 1 (x).
double niceStep(double range, int wanted) {
    const double raw = range / std::max(wanted, 1);
    const double mag = std::pow(10.0, std::floor(std::log10(raw)));
    for (double m : {1.0, 2.0, 5.0, 10.0})
        if (m * mag >= raw)
            return m * mag;
    return 10 * mag;
}

// Plots every trial of every phase that has a logMAR size. Trials are grouped by meridian, with
// the foveal trials as a series of their own. Each marker is filled when its letter was
// recognised, and the means at each eccentricity are joined by a line.
void drawChart(QPainter& p, const Units& u, const QRect& area, const Session& s) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setFont(u.font(8, true));
    p.setPen(Qt::black);
    const int titleHeight = p.fontMetrics().height();
    p.drawText(QRect(area.left(), area.top(), area.width(), titleHeight),
               Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("Letter size (logMAR) by eccentricity"));

    // Meridians by direction; the foveal trials (no direction) apart.
    QMap<double, std::vector<Point>> series;
    std::vector<Point> fovea;
    for (int phase = 0; phase < NumPhases; ++phase)
        for (int k = 1; k <= trialCount(s, phase); ++k) {
            const std::optional<double> lm = LetterLogMAR(s.rec.TrialLetSize[phase][k], s.Distance);
            if (!lm)
                continue;
            const TrialPosition& pos = s.rec.TrialPos[phase][k];
            const Point pt{double(pos.Eccentric), *lm, s.rec.TrialScore[phase][k] == ScoreRight};
            if (double(pos.Eccentric) < 0.01) {
                fovea.push_back(pt);
                continue;
            }
            // The meridian: the grid's nearest spoke (Manual clicks fall
            // anywhere between them).
            double meridian = std::round(double(pos.Direction) * 10) / 10;
            if (s.NumSpokes > 0) {
                const double step = 360.0 / s.NumSpokes;
                // With 8 spokes the step is 45°: a direction of 100° gives 2.22, rounded to 2, so
                // 90°. A direction of 350° rounds to 8 × 45 = 360, which fmod turns into 0.
                meridian = std::fmod(std::round(double(pos.Direction) / step) * step, 360.0);
                meridian = std::round(meridian * 10) / 10;
            }
            series[meridian].push_back(pt);
        }
    QFont small = u.font(6.5);
    p.setFont(small);
    const int lineHeight = p.fontMetrics().height();
    // With no trials to plot, only the title and this message are drawn.
    if (series.isEmpty() && fovea.empty()) {
        p.drawText(area.adjusted(0, titleHeight + u.mm(2), 0, 0),
                   Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
                   QStringLiteral("No letter sizes in logMAR: the test has no viewing distance "
                                  "or no letter sizes."));
        p.restore();
        return;
    }

    // The key below the plot, as many entries a line as fit.
    QStringList names;
    if (!fovea.empty())
        names << QStringLiteral("fovea");
    for (auto it = series.cbegin(); it != series.cend(); ++it)
        names << QStringLiteral("%1\u00b0").arg(it.key());
    const int entryWidth =
        p.fontMetrics().horizontalAdvance(QStringLiteral("000.0\u00b0")) + u.mm(5);
    const int perLine = std::max(1, (area.width() - u.mm(10)) / entryWidth);
    // The two added lines hold the notes printed under the entries.
    const int keyLines = int((names.size() + perLine - 1) / perLine) + 2;
    const int keyHeight = keyLines * lineHeight;

    const int axisLabel = p.fontMetrics().horizontalAdvance(QStringLiteral("-0.0")) + u.mm(2);
    // The margin on the left holds the tick labels and the rotated axis title. The one below holds
    // the tick labels, the axis title and the key.
    const QRect plot(area.left() + axisLabel + lineHeight, area.top() + titleHeight + u.mm(2),
                     area.width() - axisLabel - lineHeight - u.mm(2),
                     area.height() - titleHeight - u.mm(2) - 2 * lineHeight - u.mm(2) - keyHeight);
    // When the plot would be too small, only the title is drawn.
    if (plot.width() < u.mm(20) || plot.height() < u.mm(15)) {
        p.restore();
        return;
    }

    double xMax = std::max(double(s.FieldSize), 1.0);
    double yMin = 1e9, yMax = -1e9;
    const auto extend = [&](const std::vector<Point>& pts) {
        for (const Point& pt : pts) {
            xMax = std::max(xMax, pt.ecc);
            yMin = std::min(yMin, pt.logmar);
            yMax = std::max(yMax, pt.logmar);
        }
    };
    extend(fovea);
    for (const auto& pts : series)
        extend(pts);
    // The y range is padded by 0.1 on each side and then widened to whole steps. For data from
    // 0.32 to 1.05: 0.2 to 1.2, a step of 0.2, and the bounds stay at 0.2 and 1.2.
    yMin = std::floor(yMin * 10 - 1) / 10;
    yMax = std::ceil(yMax * 10 + 1) / 10;
    const double yStep = niceStep(yMax - yMin, 8);
    yMin = std::floor(yMin / yStep) * yStep;
    yMax = std::ceil(yMax / yStep) * yStep;
    // An xMax of 10 gives raw 1.67, a step of 2, and an axis up to 10.
    const double xStep = niceStep(xMax, 6);
    xMax = std::ceil(xMax / xStep) * xStep;
    const auto X = [&](double e) { return plot.left() + e / xMax * plot.width(); };
    const auto Y = [&](double l) {
        return plot.bottom() - (l - yMin) / (yMax - yMin) * plot.height();
    };

    // Grid and axes.
    p.setPen(u.pen(QColor(0xd0, 0xd0, 0xd0), 0.3));
    // The 1e‑9 allowance keeps the last line even when the repeated additions fall just past the
    // bound.
    for (double l = yMin; l <= yMax + 1e-9; l += yStep)
        p.drawLine(QPointF(plot.left(), Y(l)), QPointF(plot.right(), Y(l)));
    for (double e = 0; e <= xMax + 1e-9; e += xStep)
        p.drawLine(QPointF(X(e), plot.top()), QPointF(X(e), plot.bottom()));
    p.setPen(u.pen(Qt::black, 0.6));
    p.setBrush(Qt::NoBrush);
    p.drawRect(plot);
    p.setPen(Qt::black);
    for (double l = yMin; l <= yMax + 1e-9; l += yStep) {
        // Values within 1e‑9 of zero print as 0.0, never as −0.0.
        const double v = std::abs(l) < 1e-9 ? 0.0 : l;
        p.drawText(QRectF(area.left() + lineHeight, Y(l) - lineHeight / 2.0, axisLabel - u.mm(1),
                          lineHeight),
                   Qt::AlignRight | Qt::AlignVCenter, QString::asprintf("%.1f", v));
    }
    for (double e = 0; e <= xMax + 1e-9; e += xStep)
        p.drawText(QRectF(X(e) - u.mm(6), plot.bottom() + u.mm(0.5), u.mm(12), lineHeight),
                   Qt::AlignHCenter | Qt::AlignTop, QString::asprintf("%g", e));
    p.drawText(QRect(plot.left(), plot.bottom() + u.mm(0.5) + lineHeight, plot.width(), lineHeight),
               Qt::AlignHCenter | Qt::AlignTop, QStringLiteral("eccentricity (deg)"));
    p.save();
    p.translate(area.left(), plot.center().y());
    p.rotate(-90);
    p.drawText(QRect(-plot.height() / 2, 0, plot.height(), lineHeight), Qt::AlignCenter,
               QStringLiteral("logMAR"));
    p.restore();

    // One series a meridian: the mean size at each eccentricity joined by a
    // line, every trial a marker (filled when recognised).
    const double r = u.mm(0.7);
    const double penWidth = std::max(1.0, 0.5 * u.dpi / 72.0);
    // The clip reaches 2r past the plot, so markers at its edge are drawn whole.
    p.setClipRect(plot.adjusted(-int(2 * r), -int(2 * r), int(2 * r), int(2 * r)));
    int index = 0;
    const auto drawSeries = [&](const std::vector<Point>& pts, const QColor& colour, int shape) {
        // Means are taken per exact eccentricity. QMap keeps the keys ascending, so the line runs
        // from left to right, and it is drawn only with two or more eccentricities.
        QMap<double, std::pair<double, int>> mean;
        for (const Point& pt : pts) {
            auto& m = mean[pt.ecc];
            m.first += pt.logmar;
            ++m.second;
        }
        if (mean.size() > 1) {
            QPainterPath path;
            bool first = true;
            for (auto it = mean.cbegin(); it != mean.cend(); ++it) {
                const QPointF q(X(it.key()), Y(it->first / it->second));
                first ? path.moveTo(q) : path.lineTo(q);
                first = false;
            }
            p.setPen(QPen(colour, penWidth));
            p.setBrush(Qt::NoBrush);
            p.drawPath(path);
        }
        for (const Point& pt : pts)
            drawMarker(p, shape, QPointF(X(pt.ecc), Y(pt.logmar)), r, colour, pt.recognised,
                       penWidth);
    };
    if (!fovea.empty())
        drawSeries(fovea, Qt::black, 0);
    for (auto it = series.cbegin(); it != series.cend(); ++it, ++index)
        drawSeries(*it, SeriesColours[index % 8], index / 8 + (index % 8 == 7 ? 1 : 0));
    p.setClipping(false);

    // The key.
    int keyTop = plot.bottom() + u.mm(1) + 2 * lineHeight;
    p.setFont(small);
    for (int i = 0; i < names.size(); ++i) {
        const int col = i % perLine;
        const int row = i / perLine;
        const bool isFovea = !fovea.empty() && i == 0;
        // The entries repeat the series' colour and shape. si skips the fovea entry when there is
        // one.
        const int si = isFovea ? 0 : i - (fovea.empty() ? 0 : 1);
        const QColor colour = isFovea ? QColor(Qt::black) : SeriesColours[si % 8];
        const int shape = isFovea ? 0 : si / 8 + (si % 8 == 7 ? 1 : 0);
        const int x = plot.left() + col * entryWidth;
        const int y = keyTop + row * lineHeight;
        drawMarker(p, shape, QPointF(x + r, y + lineHeight / 2.0), r, colour, true, penWidth);
        p.setPen(Qt::black);
        p.drawText(QRect(x + int(3 * r), y, entryWidth - int(3 * r), lineHeight),
                   Qt::AlignLeft | Qt::AlignVCenter, names[i]);
    }
    p.setPen(Qt::black);
    const QString notes[] = {QStringLiteral("One series a meridian (the nearest spoke)."),
                             QStringLiteral("Filled: recognised; open: misread or not seen.")};
    // The two notes take the last two lines that keyLines reserved.
    for (int i = 0; i < 2; ++i)
        drawFitted(
            p,
            QRect(area.left(), keyTop + (keyLines - 2 + i) * lineHeight, area.width(), lineHeight),
            Qt::AlignLeft | Qt::AlignVCenter, notes[i]);
    p.restore();
}

} // namespace

QString ReportNumber(double v) {
    // At most six significant digits, with trailing zeros dropped, so 60.0 prints as 60.
    return QString::number(v, 'g', 6);
}

QList<ReportField> GeometryFields(double fieldSize, double distanceCm, double wheelSize,
                                  const QString& sizeAdjust) {
    // A viewing distance of zero or below shows as "none".
    return {
        ReportField{QStringLiteral("Field radius"),
                    ReportNumber(fieldSize) + QStringLiteral("\u00b0")},
        ReportField{QStringLiteral("Viewing dist."),
                    distanceCm > 0 ? ReportNumber(distanceCm) + QStringLiteral(" cm")
                                   : QStringLiteral("none")},
        ReportField{QStringLiteral("Calibration"), QStringLiteral("wheel %1\u00b0, size adj. %2")
                                                       .arg(ReportNumber(wheelSize), sizeAdjust)}};
}

// Reads the locale's paper height, in millimetres, from glibc, then restores the LC_PAPER setting
// the program had. A height of 279 means Letter and 297 means A4; any other answer, or no glibc,
// falls back to the system territory.
ReportPaper PaperFromLocale() {
    // The paper the locale prints on (glibc keeps it under LC_PAPER); the
    // program's own locale handling leaves that category alone.
    const char* old = std::setlocale(LC_PAPER, nullptr);
    const std::string saved = old ? old : "C";
    // The empty name takes the paper setting from the environment.
    std::setlocale(LC_PAPER, "");
#ifdef __GLIBC__ // _NL_PAPER_HEIGHT is an enumerator, not a macro
    // An integer item: the word in the low half of the pointer, the rest
    // undefined.
    const auto height =
        uint32_t(reinterpret_cast<uintptr_t>(nl_langinfo(_NL_PAPER_HEIGHT)) & 0xffffffffu);
#else
    const uint32_t height = 0;
#endif
    std::setlocale(LC_PAPER, saved.c_str());
    if (height == 279)
        return ReportPaper::Letter;
    if (height == 297)
        return ReportPaper::A4;
    switch (QLocale::system().territory()) {
    case QLocale::UnitedStates:
    case QLocale::Canada:
    case QLocale::Mexico:
    case QLocale::Philippines:
    case QLocale::Chile:
    case QLocale::Colombia:
    case QLocale::Venezuela:
        return ReportPaper::Letter;
    default:
        return ReportPaper::A4;
    }
}

QPageSize PageSizeOf(ReportPaper paper) {
    return QPageSize(paper == ReportPaper::Letter ? QPageSize::Letter : QPageSize::A4);
}

// The trial order is saved because tableOf sorts the trials, and it is put back at the end. The
// margins are 14 mm on the sides and 12 mm at top and bottom.
void PaintTestReport(QPainter& p, const QRect& page, int dpi, Session& s,
                     const ReportContent& content) {
    const Units u{dpi};
    // The tables sort the trials; the results windows keep their own order.
    const auto order = s.rec.TrialOrder;
    p.save();
    p.fillRect(page, Qt::white);
    const QRect area = page.adjusted(u.mm(14), u.mm(12), -u.mm(14), -u.mm(12));
    int y = drawHeader(p, u, area, content);

    // Only phases that hold trials get a map; only Threshold and Words get tables.
    QList<int> phases;
    for (int phase = 0; phase < NumPhases; ++phase)
        if (trialCount(s, phase) > 0)
            phases << phase;
    QList<TableBlock> tables;
    for (int phase : {PhaseThreshold, PhaseWords})
        if (trialCount(s, phase) > 0)
            tables << tableOf(s, phase);

    // The maps take what the tables and the chart leave, three to a row.
    const int footer = QFontMetrics(u.font(6.5)).height() + u.mm(1);
    bool anySize = false;
    for (int phase : phases)
        for (int k = 1; k <= trialCount(s, phase); ++k)
            anySize = anySize || LetterLogMAR(s.rec.TrialLetSize[phase][k], s.Distance).has_value();
    // Without tables and letter sizes the chart is a line of text.
    const int bottomHeight = tables.isEmpty() && !anySize
                                 ? u.mm(20)
                                 : std::max(u.mm(78), (area.bottom() - y) * 36 / 100);
    // The bottom region is 20 mm when the chart is just a line of text; otherwise it takes 78 mm
    // or 36% of the height below the header, whichever is more.
    const int mapsBottom = area.bottom() - footer - bottomHeight - u.mm(3);
    // Up to three maps fill one row; more than three take a second row.
    const int mapRows = phases.size() > 3 ? 2 : 1;
    const int perRow = std::min<int>(3, std::max<int>(1, int(phases.size())));
    // One or two maps get wider cells; their height decides then.
    const int cellWidth = area.width() / std::max(perRow, 2);
    QFont caption = u.font(8.5, true);
    QFont scoreFont = u.font(6.5);
    const int captionHeight = QFontMetrics(caption).height();
    const int scoreHeight = 2 * QFontMetrics(scoreFont).height();
    const int keyHeight = QFontMetrics(u.font(7)).height() + u.mm(2);
    // The disc is limited both by its cell's width and by its row's share of the height left above
    // the bottom region. It never goes below zero.
    const int disc =
        std::max(0, std::min(cellWidth - u.mm(6), (mapsBottom - y - keyHeight) / mapRows -
                                                      captionHeight - scoreHeight - u.mm(4)));
    // A row as high as its maps need; the tables and the chart take the rest.
    const int rowHeight = captionHeight + disc + scoreHeight + u.mm(4);
    const int rowWidth = perRow * cellWidth;
    for (int i = 0; i < phases.size(); ++i) {
        const int phase = phases[i];
        // The last row holds the remainder and is centred. With four phases, the first row holds
        // three maps and the second one map in the middle.
        const int inRow = i / 3 == mapRows - 1 ? int(phases.size()) - 3 * (mapRows - 1) : perRow;
        const int rowLeft =
            area.left() + (area.width() - std::min(rowWidth, inRow * cellWidth)) / 2;
        const int x = rowLeft + (i % 3) * cellWidth;
        const int top = y + (i / 3) * rowHeight;
        p.setFont(caption);
        p.setPen(Qt::black);
        p.drawText(QRect(x, top, cellWidth, captionHeight), Qt::AlignHCenter | Qt::AlignVCenter,
                   QStringLiteral("%1 phase (%2 trial%3)")
                       .arg(QLatin1String(PhaseNames[phase]))
                       .arg(trialCount(s, phase))
                       .arg(trialCount(s, phase) == 1 ? QString() : QStringLiteral("s")));
        const QRect discRect(x + (cellWidth - disc) / 2, top + captionHeight + u.mm(1.5), disc,
                             disc);
        // No map is drawn when there is no room for a disc; the caption and the score lines still
        // are.
        if (disc > 0)
            drawMap(p, u, s, phase, discRect);
        p.setFont(scoreFont);
        p.setPen(Qt::black);
        // Only the score text's first two lines have room under the map.
        const QStringList lines = ScoreText(ComputePhaseScore(s, phase)).split(QLatin1Char('\n'));
        const int lh = QFontMetrics(scoreFont).height();
        for (int l = 0; l < lines.size() && l < 2; ++l)
            drawFitted(p, QRect(x, discRect.bottom() + u.mm(2) + l * lh, cellWidth, lh),
                       Qt::AlignHCenter | Qt::AlignVCenter, lines[l].trimmed());
    }
    y += mapRows * rowHeight;
    drawKey(p, u, area.left(), y + u.mm(0.5), area.width());
    y += keyHeight;
    p.setPen(u.pen(Qt::black, 0.8));
    p.drawLine(area.left(), y, area.right(), y);
    y += u.mm(3);

    // The bottom region runs down to the footer. With tables, they take the left 48% and the chart
    // the rest, 5 mm further on.
    const QRect bottom(area.left(), y, area.width(), area.bottom() - footer - y);
    if (tables.isEmpty()) {
        drawChart(p, u, bottom, s);
    } else {
        const int tableWidth = bottom.width() * 48 / 100;
        drawTables(p, u, QRect(bottom.left(), bottom.top(), tableWidth, bottom.height()), tables);
        drawChart(p, u,
                  QRect(bottom.left() + tableWidth + u.mm(5), bottom.top(),
                        bottom.width() - tableWidth - u.mm(5), bottom.height()),
                  s);
    }
    p.setFont(u.font(6.5));
    p.setPen(QColor(0x50, 0x50, 0x50));
    p.drawText(
        QRect(area.left(), area.bottom() - footer + u.mm(1), area.width(), footer - u.mm(1)),
        Qt::AlignLeft | Qt::AlignVCenter,
        QStringLiteral("Maps in the Specialist view: each trial an ellipse the size of the "
                       "letter shown. logMAR = log10(letter height in minutes of arc / 5)."));
    p.restore();
    s.rec.TrialOrder = order;
}

Status SaveTestReportPdf(Session& s, const ReportContent& content, ReportPaper paper,
                         const QString& path) {
    // A report with no trial in any phase is refused before the file is touched.
    bool any = false;
    for (int phase = 0; phase < NumPhases; ++phase)
        any = any || trialCount(s, phase) > 0;
    if (!any)
        return Status::failure(
            QStringLiteral("The test holds no trials: there is nothing to report"));
    // QSaveFile replaces the target only on commit, so a failure leaves any earlier file as it
    // was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return Status::failure(QStringLiteral("Cannot write %1: %2").arg(path, file.errorString()));
    {
        QPdfWriter pdf(&file);
        constexpr int Dpi = 600;
        pdf.setResolution(Dpi);
        pdf.setPageSize(PageSizeOf(paper));
        // With zero margins the page rect below is the whole sheet in 600‑dpi pixels, matching
        // what PaintTestReport lays out.
        pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
        pdf.setTitle(QStringLiteral("Zeltran test report: %1").arg(content.subtitle));
        pdf.setCreator(QStringLiteral("Zeltran"));
        QPainter p;
        if (!p.begin(&pdf)) {
            // cancelWriting makes sure the commit below writes nothing.
            file.cancelWriting();
            return Status::failure(QStringLiteral("Cannot write %1").arg(path));
        }
        const QRect page(QPoint(0, 0), PageSizeOf(paper).sizePixels(Dpi));
        PaintTestReport(p, page, Dpi, s, content);
        p.end();
    }
    // The writer's scope has closed by now, so the whole PDF is in the file when it is committed.
    if (!file.commit())
        return Status::failure(QStringLiteral("Cannot write %1: %2").arg(path, file.errorString()));
    return {};
}

} // namespace zeltran
