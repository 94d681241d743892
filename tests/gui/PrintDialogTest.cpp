// The printer selection helper: queued answers in tests, cancel by default.
#include "PrintDialog.h"

#include <gtest/gtest.h>

#include <QPainter>
#include <QPrinter>
#include <QTemporaryDir>

namespace zeltran {
namespace {

class PrintDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        PrintDialog::clearAnswers();
        PrintDialog::clearHistory();
    }
    void TearDown() override { PrintDialog::clearAnswers(); }
};

TEST_F(PrintDialogTest, QueuedAnswersPrintToPdfOrCancel) {
    QTemporaryDir dir;
    const QString pdf = dir.filePath("out.pdf");
    PrintDialog::setNextPdf(pdf);
    PrintDialog::setNextCancel();

    QPrinter printer;
    ASSERT_TRUE(PrintDialog::exec(printer));
    EXPECT_EQ(printer.outputFormat(), QPrinter::PdfFormat);
    EXPECT_EQ(printer.outputFileName(), pdf);
    {
        QPainter p(&printer);
        p.drawText(100, 100, QStringLiteral("Zeltran"));
    }
    EXPECT_TRUE(QFileInfo(pdf).size() > 0);

    QPrinter second;
    EXPECT_FALSE(PrintDialog::exec(second));
    // Nothing queued and no real dialog: cancelled, never blocks.
    EXPECT_FALSE(PrintDialog::exec(second));
    EXPECT_EQ(PrintDialog::history(), (QStringList{pdf, QString(), QString()}));
}

} // namespace
} // namespace zeltran
