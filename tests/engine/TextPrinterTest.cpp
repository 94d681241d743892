// Text printing onto a PDF: every line arrives, pages break when full.
#include "TextPrinter.h"

#include <gtest/gtest.h>

#include <QPdfWriter>
#include <QProcess>
#include <QTemporaryDir>

namespace zeltran {
namespace {

// Runs pdftotext on a single page, keeping the layout and writing to standard output. After a
// 30-second timeout it returns an empty string.
QString pdfText(const QString& pdf, int page) {
    QProcess p;
    p.start(QStringLiteral("pdftotext"),
            {"-layout", "-f", QString::number(page), "-l", QString::number(page), pdf, "-"});
    if (!p.waitForFinished(30000))
        return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

TEST(TextPrinter, LinesFlowOntoNewPages) {
    QTemporaryDir dir;
    const QString pdf = dir.filePath("lines.pdf");
    QStringList lines;
    for (int i = 1; i <= 200; ++i)
        lines << QStringLiteral("line %1 %2").arg(i, 3).arg(QString(i % 7, QLatin1Char('x')));
    int pages = 0;
    {
        // The writer lives in a block, so the PDF is finished and closed before pdftotext reads
        // it.
        QPdfWriter writer(pdf);
        writer.setPageSize(QPageSize(QPageSize::A4));
        pages = PrintTextLines(writer, lines, TablePrintFont());
    }
    // About 50 lines of 12 points fit an A4 page.
    EXPECT_GE(pages, 3);
    EXPECT_LE(pages, 6);
    const QString first = pdfText(pdf, 1);
    const QString last = pdfText(pdf, pages);
    EXPECT_TRUE(first.contains("line   1")) << first.toStdString();
    EXPECT_TRUE(last.contains("line 200 xxxx")) << last.toStdString();
    // The page after the last one counted must hold no text, so the returned count matches the
    // pages written.
    EXPECT_TRUE(pdfText(pdf, pages + 1).trimmed().isEmpty());
}

TEST(TextPrinter, UnwritableDeviceReportsNoPages) {
    QPdfWriter writer(QStringLiteral("/nonexistent-folder/x.pdf"));
    // A writer whose file cannot be created makes PrintTextLines report 0 pages.
    EXPECT_EQ(PrintTextLines(writer, {"a"}, TablePrintFont()), 0);
}

} // namespace
} // namespace zeltran
