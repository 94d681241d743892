// The one-page report of a test: paper by locale, drawing inside the page,
// the windows' trial order kept, and refusals that leave no file.

#include "TestReport.h"
#include "Session.h"
#include "SessionFile.h"
#include "SharedRoutines.h"
#include "TestUtil.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <clocale>
#include <random>

using namespace zeltran;

namespace {

// Fixture that holds a copy of the test data in a temporary directory and a Session loaded from
// it.
class TestReport : public ::testing::Test {
protected:
    // An ASSERT inside SetUp ends the test before its body when the copy or the load fails. After
    // loading, the field and wheel sizes are set equal to the loaded maximum eccentricity and
    // wheel angle.
    void SetUp() override {
        ASSERT_TRUE(test::copyDataDir(dir.path()));
        s.WorkDir = dir.path();
        ASSERT_TRUE(LoadSession(s).ok()); // 8 spokes, 4 rings
        s.WheelDiam = 30;
        s.Distance = 57.3f;
        s.FieldSize = s.MaxEccent;
        s.WheelSize = s.WheelAngl;
    }
    // Clears the record, then writes trials 1..count for each (phase, count) pair from a generator
    // seeded with 7, so the same pairs always give the same record. Direction is a multiple of 45
    // from 0 to 315, eccentricity one of 0, 2, 4, 6 or 8, letter size 0.8 to 5.7 in steps of 0.1,
    // and score 0 to 2. PhaseTrialCount rises with each trial, so it ends at count. Counts up to
    // 64, as used below, fit uint8_t.
    void fill(std::initializer_list<std::pair<int, int>> phases) {
        ResetTestRecord(s);
        std::mt19937 rng(7);
        for (auto [phase, count] : phases)
            for (int k = 1; k <= count; ++k) {
                s.rec.TrialPos[phase][k] = {float(45 * (rng() % 8)), float(rng() % 5) * 2};
                s.rec.TrialLetSize[phase][k] = 0.8 + 0.1 * (rng() % 50);
                s.rec.TrialScore[phase][k] = uint8_t(rng() % 3);
                s.rec.TrialShown[phase][k] =
                    phase == PhaseWords ? QStringLiteral("HORSE") : QStringLiteral("K");
                s.rec.TrialAnswer[phase][k] = QStringLiteral("K");
                s.rec.PhaseTrialCount[phase] = uint8_t(k);
            }
    }
    // Report text whose title is wider than any page line, plus sixteen fields with long values.
    // Every painting case below draws with it.
    static ReportContent content() {
        ReportContent c;
        c.title = QStringLiteral("A very long family name, and given names as well, that runs on "
                                 "and on past the width of any page");
        c.subtitle = QStringLiteral("Test #12  2024-03-07 09:41:07");
        for (int i = 0; i < 16; ++i)
            c.fields << ReportField{QStringLiteral("Field %1").arg(i),
                                    QStringLiteral("a value long enough to reach the next column")};
        return c;
    }

    QTemporaryDir dir;
    Session s;
};

} // namespace

// LC_ALL is unset because, by POSIX, it overrides LC_PAPER. Both variables are restored at the
// end.
TEST_F(TestReport, PaperFollowsTheLocale) {
    const QByteArray saved = qgetenv("LC_PAPER");
    const QByteArray savedAll = qgetenv("LC_ALL");
    qunsetenv("LC_ALL");
    const std::pair<const char*, ReportPaper> cases[] = {
        {"de_DE.UTF-8", ReportPaper::A4},
        {"en_US.UTF-8", ReportPaper::Letter},
    };
    for (const auto& [locale, paper] : cases) {
        // setlocale returns null when the locale is not installed. That case fails the test and
        // moves on instead of checking a locale the C library cannot load.
        if (!std::setlocale(LC_PAPER, locale)) {
            ADD_FAILURE() << locale << " is not generated (scripts/setup makes it)";
            continue;
        }
        // The process's LC_PAPER category goes back to "C", so the check below can see the locale
        // only through the environment variable set next.
        std::setlocale(LC_PAPER, "C");
        qputenv("LC_PAPER", locale);
        EXPECT_EQ(PaperFromLocale(), paper) << locale;
    }
    qputenv("LC_PAPER", saved);
    // LC_ALL is put back only if it was set before the test.
    if (!savedAll.isNull())
        qputenv("LC_ALL", savedAll);
    EXPECT_EQ(PageSizeOf(ReportPaper::Letter).id(), QPageSize::Letter);
    EXPECT_EQ(PageSizeOf(ReportPaper::A4).id(), QPageSize::A4);
}

// Paints the report at 60 dpi on a page first filled red, for each paper and each case. Any margin
// pixel that is not white counts as outside, so the painting must whiten the margin and draw
// nothing there, while the inner area must differ from a fresh image.
TEST_F(TestReport, EverythingStaysInsideThePageMargins) {
    struct Case {
        const char* what;
        std::initializer_list<std::pair<int, int>> phases;
        float distance;
    };
    const Case cases[] = {
        {"four phases and Manual", {{0, 12}, {1, 36}, {2, 9}, {3, 4}, {4, 5}}, 57.3f},
        {"full tables", {{1, 64}, {3, 64}, {4, 64}}, 57.3f},
        {"one phase without a viewing distance", {{1, 20}}, 0},
    };
    constexpr int Dpi = 60;
    // 10 mm at 60 dpi is 10 / 25.4 * 60, about 23.6, which truncates to a 23-pixel margin.
    const int margin = int(10 / 25.4 * Dpi); // the page keeps 12 mm free
    for (const ReportPaper paper : {ReportPaper::A4, ReportPaper::Letter})
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (paper == ReportPaper::A4 ? ", A4" : ", Letter"));
            fill(c.phases);
            s.Distance = c.distance;
            // TrialOrder is copied right after SortTrials, so the check after painting shows that
            // PaintTestReport leaves s.rec.TrialOrder as it found it.
            SortTrials(s, PhaseGlobal);
            const auto order = s.rec.TrialOrder;
            QImage page(PageSizeOf(paper).sizePixels(Dpi), QImage::Format_RGB32);
            page.fill(Qt::red);
            {
                // The painter lives in its own block, so it is destroyed before the pixels are
                // read.
                QPainter p(&page);
                PaintTestReport(p, page.rect(), Dpi, s, content());
            }
            // The windows keep the order they show, whatever the report sorted.
            EXPECT_EQ(s.rec.TrialOrder, order);
            int outside = 0;
            for (int y = 0; y < page.height(); ++y)
                for (int x = 0; x < page.width(); ++x) {
                    const bool inMargin = x < margin || y < margin || x >= page.width() - margin ||
                                          y >= page.height() - margin;
                    if (inMargin && page.pixel(x, y) != qRgb(255, 255, 255))
                        ++outside;
                }
            EXPECT_EQ(outside, 0);
            // And something was drawn.
            EXPECT_NE(page.copy(page.rect().adjusted(margin, margin, -margin, -margin)),
                      QImage(page.size() - QSize(2 * margin, 2 * margin), QImage::Format_RGB32));
        }
}

TEST_F(TestReport, APdfOfOnePageOrNoFileAtAll) {
    const QString pdf = dir.filePath(QStringLiteral("report.pdf"));
    ResetTestRecord(s);
    // A record with no trials is refused, and no file appears.
    Status st = SaveTestReportPdf(s, content(), ReportPaper::A4, pdf);
    EXPECT_FALSE(st.ok());
    EXPECT_FALSE(QFileInfo::exists(pdf));

    fill({{1, 10}});
    const QString nowhere = dir.filePath(QStringLiteral("missing/report.pdf"));
    st = SaveTestReportPdf(s, content(), ReportPaper::A4, nowhere);
    EXPECT_FALSE(st.ok());
    EXPECT_TRUE(st.message().startsWith(QLatin1String("Cannot write"))) << qPrintable(st.message());
    EXPECT_FALSE(QFileInfo::exists(nowhere));

    ASSERT_TRUE(SaveTestReportPdf(s, content(), ReportPaper::Letter, pdf).ok());
    const QByteArray bytes = test::readFile(pdf);
    EXPECT_TRUE(bytes.startsWith("%PDF"));
    // Each "/Type /Pages" also matches "/Type /Page", so subtracting its count leaves the single
    // page objects. One means a one-page PDF.
    EXPECT_EQ(bytes.count("/Type /Page") - bytes.count("/Type /Pages"), 1);
    // Only report.pdf matches "report*", so the saves left no other file of that name beside it.
    EXPECT_EQ(QDir(dir.path()).entryList({"report*"}, QDir::Files), QStringList{"report.pdf"});
}
