/*
 * Implements the csv and report commands of zeltran-cli. RunReportCommand handles --help itself,
 * then dispatches on args[0]: "csv" goes to runCsv and any other name goes to runReport. Each
 * runner checks its options before opening the Store and returns 2 on a usage error, 1 when a
 * later step fails, and 0 on success. runCsv writes the trials of many tests to a file or to
 * standard output. runReport looks up one test, loads it and its trials into the session, and
 * saves a PDF whose header text comes from reportContent.
 */
#include "CliReports.h"

#include "CliCommon.h"

#include "DataBase.h"
#include "MessageBox.h"
#include "Session.h"
#include "SessionFile.h"
#include "SharedRoutines.h"
#include "StoredTests.h"
#include "TestReport.h"
#include "TrialsCsv.h"

#include <QDir>
#include <QFile>
#include <QMap>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <optional>

namespace zeltran {

namespace {

using namespace cli;

// ---- csv ---------------------------------------------------------------------------

int runCsv(const QStringList& args) {
    Options o;
    if (auto e = parseOptions(args, {"--workdir", "--test", "--out", "--hide-name"}, {"--all"}, 0, o))
        return usageError(*e);
    TrialsCsvOptions csv;
    csv.All = o.flags.contains(QLatin1String("--all"));
    // The two options exclude each other: equal booleans mean both were given or neither was, and
    // either case is an error.
    if (csv.All == o.has("--test"))
        return usageError(QStringLiteral("csv needs --test N (one or more) or --all"));
    if (o.has("--test")) {
        // Comma lists are allowed here, so "--test 3,5 --test 4" gives 3, 4, 5.
        const auto numbers = testNumbers(o.all("--test"), true);
        if (!numbers)
            return usageError(QStringLiteral("the test number is a whole number from 1"));
        csv.Tests = *numbers;
    }
    csv.HideName = o.has("--hide-name");
    // Label is the last value given to --hide-name.
    csv.Label = o.value("--hide-name");
    bool progressShown = false;
    // Captures progressShown by reference so that a newline can end the "\r" line afterwards. With
    // a total of 2500 it reports at 1000, 2000 and 2500; a total of 1000 or fewer never reports.
    csv.Progress = [&](qint64 done, qint64 total) {
        // Only a long export reports its way; every thousandth test and the last.
        if (total <= 1000 || (done % 1000 != 0 && done != total))
            return;
        std::fprintf(stderr, "\rcsv: %lld of %lld tests", done, total);
        std::fflush(stderr);
        progressShown = true;
    };
    Store st;
    if (!st.open(o))
        return 1;
    Status result;
    if (o.has("--out")) {
        result = SaveTrialsCsv(*st.db, csv, o.value("--out"));
    } else {
        // Wraps the stdout stream in a QFile so WriteTrialsCsv can write to it; if that fails, the
        // command returns 1 without a message.
        QFile out;
        if (!out.open(stdout, QIODevice::WriteOnly))
            return 1;
        result = WriteTrialsCsv(*st.db, csv, out);
    }
    if (progressShown)
        std::fputc('\n', stderr);
    if (!result) {
        printError(result.message());
        return 1;
    }
    return 0;
}

// ---- report ------------------------------------------------------------------------

ReportContent reportContent(const StoredTest& t, bool hide, const QString& label) {
    ReportContent c;
    // Trimmed parts joined as "Last, First": "B " and " A" give "B, A"; two empty names give ", ".
    const QString name =
        QStringList{t.LastName.trimmed(), t.FirstName.trimmed()}.join(QStringLiteral(", "));
    c.title = hide ? label : name;
    const QString date = t.Date.isValid() ? t.Date.toString(Qt::ISODate) : QString();
    // The first arg fills %1 with the number, and the second fills %2 and %3 with the date and
    // time; an invalid date leaves %2 blank.
    c.subtitle = QStringLiteral("Test #%1  %2 %3").arg(t.TestNum).arg(date, t.Time.trimmed());
    QList<ReportField>& f = c.fields;
    f << ReportField{QStringLiteral("Subject"), hide ? label : name};
    if (!hide)
        f << ReportField{QStringLiteral("Patient ID"), QString::number(t.PersIndex)};
    f << ReportField{QStringLiteral("Test #"), QString::number(t.TestNum)}
      << ReportField{QStringLiteral("Eye"), EyeNameOf(t.Eye)}
      << ReportField{QStringLiteral("Dilated"), NoYesOf(t.Dilated)}
      << ReportField{QStringLiteral("Opt. correction"), ReportNumber(t.OptCorrec)}
      << ReportField{QStringLiteral("Date"), date}
      << ReportField{QStringLiteral("Time"), t.Time.trimmed()}
      << ReportField{QStringLiteral("Duration"), t.Duration.trimmed()}
      << ReportField{QStringLiteral("Stimulus"),
                     QString::fromLatin1(StimTypeNames[StimTypeOf(t.StimulType)])}
      << ReportField{QStringLiteral("Exposure"),
                     ReportNumber(t.StimDuration) + QStringLiteral(" s")}
      << ReportField{QStringLiteral("Polarity"),
                     QStringLiteral("%1 (G%2/G%3)")
                         .arg(t.Foregr > t.Backgr ? QStringLiteral("Light on Dark")
                                                  : QStringLiteral("Dark on Light"))
                         .arg(t.Backgr)
                         .arg(t.Foregr)}
      << ReportField{QStringLiteral("Contrast"), ReportNumber(t.Contrast)}
      << GeometryFields(t.FieldSize, t.Distance, t.WheelSize, ReportNumber(t.SizeAdjus));
    return c;
}

int runReport(const QStringList& args) {
    Options o;
    if (auto e =
            parseOptions(args, {"--workdir", "--test", "--out", "--hide-name", "--paper"}, {}, 0, o))
        return usageError(*e);
    // An empty --test list yields an empty result, so a missing --test fails the size check just
    // like two different numbers. Because duplicates collapse, "--test 4 --test 4" is accepted.
    const auto numbers = testNumbers(o.all("--test"), true);
    if (!numbers || numbers->size() != 1)
        return usageError(QStringLiteral("report needs one --test N, a whole number from 1"));
    // Empty both when --out is absent and when it is given an empty value.
    if (o.value("--out").isEmpty())
        return usageError(QStringLiteral("report needs --out FILE.pdf"));
    // A4 or letter follows the locale unless --paper overrides it; the value is compared in lower
    // case.
    ReportPaper paper = PaperFromLocale();
    if (o.has("--paper")) {
        const QString p = o.value("--paper").toLower();
        if (p == QLatin1String("a4"))
            paper = ReportPaper::A4;
        else if (p == QLatin1String("letter"))
            paper = ReportPaper::Letter;
        else
            return usageError(QStringLiteral("the paper is a4 or letter"));
    }
    Store st;
    if (!st.open(o))
        return 1;
    const int32_t n = numbers->first();
    QString error;
    // A null result means the read failed; an empty list means no stored test matched n.
    const auto rows = QueryStoredTests(*st.db, TestFilter{QString(), 0, n}, &error);
    if (!rows) {
        printError(QStringLiteral("Cannot read from TestsTable: ") + error);
        return 1;
    }
    if (rows->isEmpty()) {
        printError(NoSuchTestText(n));
        return 1;
    }
    LoadStoredTest(st.s, rows->first());
    // A LoadTrials failure returns 1 without a message of its own here; messages the program
    // raises reach standard error through the observer that Store::open installed.
    if (!LoadTrials(*st.db, st.s, st.s.TestNum))
        return 1;
    // A test without trials is refused instead of producing an empty report.
    if (!AnyTrials(st.s)) {
        printError(NoTrialsText(n));
        return 1;
    }
    // The header fields come from the queried row, while the maps and tables come from the session
    // loaded above.
    const Status saved = SaveTestReportPdf(
        st.s, reportContent(rows->first(), o.has("--hide-name"), o.value("--hide-name")), paper,
        o.value("--out"));
    if (!saved) {
        printError(saved.message());
        return 1;
    }
    return 0;
}

} // namespace

bool IsReportCommand(const QString& name) {
    return name == QLatin1String("csv") || name == QLatin1String("report");
}

int RunReportCommand(const QStringList& args) {
    // Only args[1] is checked, so "report --test 3 --help" reaches parseOptions and fails there as
    // an unknown option.
    if (args.size() > 1 && (args[1] == QLatin1String("--help") || args[1] == QLatin1String("-h"))) {
        std::fputs(qPrintable(ReportCommandsUsage()), stdout);
        return 0;
    }
    if (args.value(0) == QLatin1String("csv"))
        return runCsv(args);
    return runReport(args);
}

QString ReportCommandsUsage() {
    return QStringLiteral(
        "  zeltran-cli csv (--test N [--test M ...] | --all) [--out FILE] [--hide-name LABEL]\n"
        "      The trials of the tests as CSV (RFC 4180, UTF-8), one row a trial in\n"
        "      the order recorded, tests by number: test, subject, last_name,\n"
        "      first_name, eye, date, time, phase, trial, eccentricity_deg,\n"
        "      direction_deg, shown, answer, score, letter_mm, letter_arcmin, logmar,\n"
        "      distance_cm, stimulus_type, contrast. --all writes every test whose\n"
        "      subject exists. To standard output without --out. --hide-name puts\n"
        "      LABEL in the subject column and leaves the names empty.\n"
        "  zeltran-cli report --test N --out FILE.pdf [--hide-name LABEL] [--paper a4|letter]\n"
        "      The one-page PDF report of a test: its details, the map of each phase,\n"
        "      the tables of the Threshold and Words phases and letter size (logMAR)\n"
        "      by eccentricity. The paper follows the locale (LC_PAPER) unless given.\n"
        "      --hide-name shows LABEL for the subject and leaves out the patient ID.\n");
}

} // namespace zeltran
