#pragma once
// The one-page report of a test for the clinic's records: its details, the
// results map of each phase in the Specialist view with the score lines,
// the tables of the Threshold and Words phases, and letter size (logMAR)
// against eccentricity, one series a meridian. Drawn with QPainter as
// vectors, so the same code fills a PDF page, a printer page or an image.

#include "Status.h"

#include <QList>
#include <QPageSize>
#include <QRect>
#include <QString>

class QPainter;

namespace zeltran {

class Session;

// One line of the report's header: a label and its value.
struct ReportField {
    QString label;
    QString value;
};

struct ReportContent {
    QString title;             // the subject, or the label that hides the name
    QString subtitle;          // test number and date
    QList<ReportField> fields; // the details, in reading order
};

// A number of the report's details: up to six significant digits.
QString ReportNumber(double v);
// The details of the test's geometry: field radius, viewing distance
// ("none" without one) and calibration (the wheel, and the size adjustment
// as given).
QList<ReportField> GeometryFields(double fieldSize, double distanceCm, double wheelSize,
                                  const QString& sizeAdjust);

enum class ReportPaper { A4, Letter };

// The paper of the locale's printer setting (LC_PAPER; Letter in the
// territories that use it), A4 when the locale says nothing.
ReportPaper PaperFromLocale();
QPageSize PageSizeOf(ReportPaper paper);

// Paints the report of the test in s.rec (its phases sorted on the way)
// into page, a rectangle of the painter's device that has dpi pixels an
// inch, margins included.
void PaintTestReport(QPainter& p, const QRect& page, int dpi, Session& s,
                     const ReportContent& content);

// Writes the report as a one-page PDF, through a temporary file renamed
// into place. Fails when the test holds no trials or the file cannot be
// written; nothing is left behind then.
Status SaveTestReportPdf(Session& s, const ReportContent& content, ReportPaper paper,
                         const QString& path);

} // namespace zeltran
