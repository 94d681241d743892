/*
 * Implements the data base commands of zeltran-cli. RunStoreCommand picks a run function by the
 * command name in args[0]. Each run function parses its own options with parseOptions. It then
 * opens the working folder's data base through Store, or builds its own DataBase objects for
 * create-db and copy-db. Results go tab-separated to standard output and errors to standard error.
 * Most commands share one Store's session st.s: a stored test is loaded into it, then its trials
 * by st.s.TestNum, before anything is formatted or written. Exit codes are 0 on success and 1 on a
 * failed command or an empty result. Bad options return usageError's code, and consistency uses 2
 * when it cannot check at all.
 */
#include "CliStore.h"

#include "CliCommon.h"

#include "AsciiExport.h"
#include "AsciiImport.h"
#include "DataBase.h"
#include "DataBaseCopy.h"
#include "MessageBox.h"
#include "ResultsTable.h"
#include "Scoring.h"
#include "Session.h"
#include "SessionFile.h"
#include "SharedRoutines.h"
#include "StoredTests.h"
#include "TextFile.h"

#include <QDir>
#include <QMap>
#include <QTextStream>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>

namespace zeltran {

namespace {

using namespace cli;

// The names IsStoreCommand accepts; they must match the keys of the dispatch map in
// RunStoreCommand, or a listed name would reach its "unknown command" branch.
const QStringList Commands = {QStringLiteral("list"),        QStringLiteral("export"),
                              QStringLiteral("import"),      QStringLiteral("table"),
                              QStringLiteral("consistency"), QStringLiteral("create-db"),
                              QStringLiteral("copy-db")};

// Shared by findTest and runList for a query that matches no stored test.
const char* const NoRecordText = "No record with such last name, patient ID and test #.\n\r"
                                 "Check or clear some of these values and repeat the query";

// One stream on standard output for every command, created on first use; each command that writes
// to it flushes it before returning, because errors go out through stdio on standard error.
QTextStream& out() {
    static QTextStream stream(stdout);
    return stream;
}

// Finds one stored test by its number.
std::optional<StoredTest> findTest(Store& st, int32_t testNum) {
    QString error;
    // Only the test number is set in the filter. When several rows come back the first is taken. A
    // failed query and an empty result both print a message and yield nullopt, which every caller
    // turns into exit 1.
    const auto rows = QueryStoredTests(*st.db, TestFilter{QString(), 0, testNum}, &error);
    if (!rows) {
        printError(QStringLiteral("Cannot read from TestsTable: ") + error);
        return std::nullopt;
    }
    if (rows->isEmpty()) {
        printError(QString::fromLatin1(NoRecordText));
        return std::nullopt;
    }
    return rows->first();
}

// ---- list --------------------------------------------------------------------------

int runList(const QStringList& args) {
    Options o;
    if (auto e =
            parseOptions(args, {"--workdir", "--last-name", "--patient-id", "--test"}, {}, 0, o))
        return usageError(*e);
    // Filters left unset keep TestFilter's defaults. --patient-id and --test must be whole numbers
    // from 1, and both are checked before the data base is opened.
    TestFilter filter;
    filter.LastName = o.value("--last-name").trimmed();
    if (o.has("--patient-id")) {
        const auto v = positiveNumber(o.value("--patient-id"));
        if (!v)
            return usageError(QStringLiteral("the patient ID is a whole number from 1"));
        filter.PersIndex = *v;
    }
    if (o.has("--test")) {
        const auto v = positiveNumber(o.value("--test"));
        if (!v)
            return usageError(QStringLiteral("the test number is a whole number from 1"));
        filter.TestNum = *v;
    }
    Store st;
    if (!st.open(o))
        return 1;
    QString error;
    const auto rows = QueryStoredTests(*st.db, filter, &error);
    if (!rows) {
        printError(QStringLiteral("Cannot read from TestsTable: ") + error);
        return 1;
    }
    // Header labels and cells both come from the same column table, NumTestColumns cells per row,
    // so every row lines up under TestColumnLabels.
    QStringList header;
    for (const char* label : TestColumnLabels)
        header << QString::fromLatin1(label);
    out() << header.join(QLatin1Char('\t')) << '\n';
    for (const StoredTest& t : *rows) {
        QStringList cells;
        for (int c = 0; c < NumTestColumns; ++c)
            cells << TestCellText(t, c);
        out() << cells.join(QLatin1Char('\t')) << '\n';
    }
    // The header is printed even when nothing matches. The stream is flushed first so the
    // no-record message on standard error comes after the output, and the empty result ends with
    // exit 1 as the usage text promises.
    out().flush();
    if (rows->isEmpty()) {
        printError(QString::fromLatin1(NoRecordText));
        return 1;
    }
    return 0;
}

// ---- export ------------------------------------------------------------------------

int runExport(const QStringList& args) {
    Options o;
    if (auto e = parseOptions(args, {"--workdir", "--test", "--out", "--hide-name"}, {}, 0, o))
        return usageError(*e);
    if (!o.has("--test"))
        return usageError(QStringLiteral("export needs --test N"));
    if (!o.has("--out"))
        return usageError(QStringLiteral("export needs --out FILE"));
    // Files are numbered in the order of the list: by test number.
    const auto numbers = testNumbers(o.all("--test"), false);
    if (!numbers)
        return usageError(QStringLiteral("the test number is a whole number from 1"));
    Store st;
    if (!st.open(o))
        return 1;
    QList<StoredTest> tests;
    // Every test is looked up before any file is written, so one unknown test number ends the
    // command with exit 1 and no files at all.
    for (int32_t n : *numbers) {
        const auto t = findTest(st, n);
        if (!t)
            return 1;
        tests << *t;
    }
    // --hide-name is both a switch and the comment: its presence hides the name, and its value,
    // cut to ExportCommentWidth characters, stands in the last name's place.
    ExportName name;
    name.Hide = o.has("--hide-name");
    name.Comment = o.value("--hide-name").left(ExportCommentWidth);
    const QString chosen = o.value("--out");
    // ExportFileNames gives one file name per test from the chosen path, and ExportPseudonyms one
    // number per entry of subjects, so files, pseudonyms and tests all share the index i.
    const QStringList files = ExportFileNames(chosen, int(tests.size()));
    QList<int32_t> subjects;
    for (const StoredTest& t : tests)
        subjects << t.PersIndex;
    const QList<int> pseudonyms = ExportPseudonyms(subjects);
    int code = 0;
    for (int i = 0; i < tests.size(); ++i) {
        name.Pseudonym = pseudonyms[i];
        // The session is loaded with the stored test before its trials, since LoadTrials reads
        // st.s.TestNum. A failed load or write skips that file, leaves exit code 1 and goes on
        // with the remaining tests.
        LoadStoredTest(st.s, tests[i]);
        const bool ok = LoadTrials(*st.db, st.s, st.s.TestNum).ok() &&
                        WriteAsciiTest(*st.db, st.s, tests[i], name, files[i]).ok();
        if (!ok) {
            printError(QStringLiteral("Cannot write to ") + chosen);
            code = 1;
            continue;
        }
        // Only the files written successfully are printed, one per line.
        out() << files[i] << '\n';
    }
    out().flush();
    return code;
}

// ---- import ------------------------------------------------------------------------

int runImport(const QStringList& args) {
    Options o;
    if (auto e = parseOptions(args, {"--workdir", "--patient-id"},
                              {"--insert-name", "--as-existing", "--as-new"}, 1, o))
        return usageError(*e);
    if (o.positional.isEmpty())
        return usageError(QStringLiteral("import needs the FILE to read"));
    // The answer flags exclude each other; --patient-id is checked here but only consulted when
    // existing subjects bear the imported name.
    if (o.flags.size() > 1)
        return usageError(QStringLiteral("give one of --insert-name, --as-existing, --as-new"));
    std::optional<int32_t> chosenId;
    if (o.has("--patient-id")) {
        chosenId = positiveNumber(o.value("--patient-id"));
        if (!chosenId)
            return usageError(QStringLiteral("the patient ID is a whole number from 1"));
    }
    const QString file = o.positional.first();
    Store st;
    if (!st.open(o))
        return 1;
    QString why;
    if (st.db->isDataBaseFile(file)) {
        // Never opened: that would take the data base's locks away.
        printError(CannotProcessText(file));
        printError(QStringLiteral("it is a file of the data base itself"));
        return 1;
    }
    // An unreadable file and a file ReadAsciiTest rejects end the same way and differ only in the
    // reason printed. why is set here only for the unreadable case, since ReadAsciiTest receives
    // &why otherwise.
    const std::optional<QByteArray> bytes = ReadWholeFile(file);
    const std::optional<AsciiTest> test = bytes ? ReadAsciiTest(*bytes, &why) : std::nullopt;
    if (!test) {
        printError(CannotProcessText(file));
        if (!bytes)
            why = QStringLiteral("the file cannot be read");
        printError(why);
        return 1;
    }
    // The imported test goes into the session before ImportNameAndStore, which stores it under the
    // subject chosen through the ask callback.
    ApplyAsciiTest(st.s, *test);

    const bool insertName = o.flag("--insert-name");
    const bool asExisting = o.flag("--as-existing");
    const bool asNew = o.flag("--as-new");
    QString refusal;
    DataBase& db = *st.db;
    // Answers from the flags the questions ImportNameAndStore would put to the examiner. true or
    // false is an answer, while nullopt refuses and leaves a reason in refusal, printed when
    // nothing is stored. A name no subject bears is inserted only with --insert-name or --as-new.
    // For any other question, --as-new answers true and --as-existing false, and with --patient-id
    // that ID must appear among db.Query1.Rows.
    const ImportAsker ask = [&](ImportQuestion q, const QString& text) -> std::optional<bool> {
        if (q == ImportQuestion::InsertNewName) {
            if (insertName || asNew)
                return true;
            // The question's own sentence is cut from the program's text and replaced by the
            // options that would answer it.
            refusal = QString(text).remove(QStringLiteral(" Do you want to insert this name?")) +
                      QStringLiteral(" Give --insert-name or --as-new to insert it.");
            return std::nullopt;
        }
        if (asNew)
            return true;
        if (!asExisting) {
            // Only the first line of the question's display text is kept, followed by the two
            // options that would answer it.
            refusal = displayText(text).section(QLatin1Char('\n'), 0, 0) +
                      QStringLiteral(". Give --as-existing or --as-new.");
            return std::nullopt;
        }
        if (chosenId) {
            bool listed = false;
            for (const NameRow& r : db.Query1.Rows)
                listed = listed || r.PersIndex == *chosenId;
            if (!listed) {
                refusal =
                    QStringLiteral("patient ID %1 does not bear the imported name").arg(*chosenId);
                return std::nullopt;
            }
        }
        return false;
    };
    ImportOutcome outcome = ImportNameAndStore(db, st.s, file, ask);
    // ChooseName selects among the rows of db.Query1 by --patient-id: the row whose PersIndex
    // matches becomes current and the test is stored under it. Example: rows with IDs 7 and 12 and
    // --patient-id 12 select row 1. Without a matching --patient-id, both IDs are listed and the
    // session's test record is reset.
    if (outcome == ImportOutcome::ChooseName) {
        QStringList ids;
        int chosenRow = -1;
        for (int i = 0; i < db.Query1.Rows.size(); ++i) {
            ids << QString::number(db.Query1.Rows[i].PersIndex);
            if (chosenId && db.Query1.Rows[i].PersIndex == *chosenId)
                chosenRow = i;
        }
        if (chosenRow < 0) {
            printError(QStringLiteral("several subjects bear the name (patient IDs %1); give "
                                      "--patient-id with one of them")
                           .arg(ids.join(QStringLiteral(", "))));
            ResetTestRecord(st.s);
            return 1;
        }
        db.Query1.Current = chosenRow;
        st.s.PersIndex = 0;
        outcome = db.StoreImportedTest() ? ImportOutcome::Stored : ImportOutcome::NotStored;
    }
    // The callback's refusal is printed only when one was recorded; any other failed outcome exits
    // 1 with no further message here.
    if (outcome != ImportOutcome::Stored) {
        if (!refusal.isEmpty())
            printError(refusal);
        return 1;
    }
    // Prints the new test number, taken as newTest - 1 once the test is stored.
    out() << (st.s.newTest - 1) << '\n';
    out().flush();
    return 0;
}

// ---- table -------------------------------------------------------------------------

std::optional<int> phaseOf(const QString& text) {
    // A whole number is accepted only in 0..NumPhases-1 and never falls back to the names, so "-1"
    // gives nullopt. Any other text is lower-cased and matched against PhaseKeys, its position
    // being the phase, so "Global" and "global" give the same phase.
    bool ok = false;
    const int n = text.toInt(&ok);
    if (ok)
        return n >= 0 && n < NumPhases ? std::optional<int>(n) : std::nullopt;
    const QString key = text.toLower();
    const auto it = std::find_if(PhaseKeys.begin(), PhaseKeys.end(),
                                 [&key](const char* k) { return key == QLatin1String(k); });
    return it != PhaseKeys.end() ? std::optional<int>(int(it - PhaseKeys.begin())) : std::nullopt;
}

std::optional<int> unitOf(const QString& text) {
    // Unit names are matched case-sensitively: "M" and "mm" are different units, and "MM" is
    // refused.
    static const QMap<QString, int> units = {
        {QStringLiteral("mm"), UnitMM},         {QStringLiteral("M"), UnitMUnits},
        {QStringLiteral("points"), UnitPoints}, {QStringLiteral("fraction"), UnitFraction},
        {QStringLiteral("visus"), UnitVisus},   {QStringLiteral("logmar"), UnitLogMAR}};
    const auto it = units.find(text);
    return it != units.end() ? std::optional<int>(*it) : std::nullopt;
}

int runTable(const QStringList& args) {
    Options o;
    if (auto e = parseOptions(args, {"--workdir", "--test", "--phase", "--unit"}, {}, 0, o))
        return usageError(*e);
    // Every option is checked before the data base is opened; --unit falls back to millimetres
    // only when it is absent, while a given but unknown unit is refused.
    const auto testNum = positiveNumber(o.value("--test"));
    if (!testNum)
        return usageError(QStringLiteral("table needs --test N, a whole number from 1"));
    const auto phase = phaseOf(o.value("--phase"));
    if (!phase)
        return usageError(QStringLiteral(
            "table needs --phase P: 0..4 or manual, global, local, threshold, words"));
    const auto unit = o.has("--unit") ? unitOf(o.value("--unit")) : std::optional<int>(UnitMM);
    if (!unit)
        return usageError(
            QStringLiteral("the unit is one of mm, M, points, fraction, visus, logmar"));
    Store st;
    if (!st.open(o))
        return 1;
    const auto t = findTest(st, *testNum);
    if (!t)
        return 1;
    LoadStoredTest(st.s, *t);
    // Trials are loaded for the session's test and sorted for the chosen phase before
    // ResultsTableRows formats them in the chosen unit.
    if (!LoadTrials(*st.db, st.s, st.s.TestNum))
        return 1;
    SortTrials(st.s, *phase);
    for (const QStringList& row : ResultsTableRows(st.s, *phase, *unit))
        out() << row.join(QLatin1Char('\t')) << '\n';
    // Only the Global phase has its score appended, each line of the score text trimmed of
    // surrounding white space.
    if (*phase == PhaseGlobal)
        for (const QString& line :
             ScoreText(ComputePhaseScore(st.s, *phase)).split(QLatin1Char('\n')))
            out() << line.trimmed() << '\n';
    out().flush();
    return 0;
}

// ---- consistency -------------------------------------------------------------------

int runConsistency(const QStringList& args) {
    Options o;
    if (auto e = parseOptions(args, {"--workdir"}, {}, 0, o))
        return usageError(*e);
    Store st;
    // A data base that cannot be opened or checked returns 2, keeping 1 for one that opened and is
    // not consistent.
    if (!st.open(o))
        return 2;
    const ConsistencyReport report = st.db->CheckConsistency();
    if (!report.Error.isEmpty()) {
        printError(report.Error);
        return 2;
    }
    // Tests whose subject is missing come before trials whose test is missing; the verdict goes to
    // standard error after this list is flushed.
    for (const QString& line : report.TestsLines)
        out() << line << '\n';
    for (const QString& line : report.TrialsLines)
        out() << line << '\n';
    out().flush();
    std::fprintf(stderr, "%s\n",
                 report.consistent() ? "Data base is consistent" : "Data base is not consistent");
    return report.consistent() ? 0 : 1;
}

// ---- create-db ---------------------------------------------------------------------

QString workDirOf(const Options& o) {
    // The folder is made absolute. main inserts --workdir whenever the user gave none, so the
    // current folder is only a fallback for callers that skip that step.
    return QDir(o.has("--workdir") ? o.value("--workdir") : QDir::currentPath()).absolutePath();
}

int runCreateDb(const QStringList& args) {
    Options o;
    if (auto e = parseOptions(args, {"--workdir", "--alias"}, {}, 0, o))
        return usageError(*e);
    if (o.value("--alias").trimmed().isEmpty())
        return usageError(QStringLiteral("create-db needs --alias NAME"));
    // create-db builds a bare Session holding only the working folder and the alias, instead of
    // opening through Store, and leaves it to CreateDataBase to refuse existing tables.
    Session s;
    s.WorkDir = workDirOf(o);
    s.DBAlias = o.value("--alias").trimmed();
    DataBase db(s);
    if (Status st = db.CreateDataBase(); !st) {
        printError(st.message());
        return 1;
    }
    std::fprintf(stderr, "Data base %s created\n", qPrintable(s.DBAlias));
    return 0;
}

// ---- copy-db -----------------------------------------------------------------------

int runCopyDb(const QStringList& args) {
    Options o;
    if (auto e = parseOptions(args, {"--workdir", "--from", "--to"}, {}, 0, o))
        return usageError(*e);
    const QString fromAlias = o.value("--from").trimmed();
    const QString toAlias = o.value("--to").trimmed();
    if (fromAlias.isEmpty() || toAlias.isEmpty())
        return usageError(QStringLiteral("copy-db needs --from ALIAS and --to ALIAS"));
    // Aliases differing only in letter case are refused like equal ones.
    if (fromAlias.compare(toAlias, Qt::CaseInsensitive) == 0)
        return usageError(QStringLiteral("copy-db copies into another data base"));
    // Messages the data base code shows through MessageBox go to standard error, errors and
    // warnings only; other kinds are dropped.
    MessageBox::setObserver([](const MessageBox::Shown& m) {
        if (m.kind == MessageBox::Kind::Error || m.kind == MessageBox::Kind::Warning)
            printError(m.text);
    });
    Session from, to;
    from.WorkDir = to.WorkDir = workDirOf(o);
    from.DBAlias = fromAlias;
    to.DBAlias = toAlias;
    DataBase source(from), target(to);
    // Neither data base may be created on open; the target must already exist, made with create-db
    // as the usage text says.
    source.setCreateMissing(DataBase::CreateMissing::Never);
    target.setCreateMissing(DataBase::CreateMissing::Never);
    if (!source.OpenDataBase()) {
        printError(QStringLiteral("%1: %2").arg(fromAlias, source.lastError()));
        return 1;
    }
    if (!target.OpenDataBase()) {
        printError(QStringLiteral("%1: %2").arg(toAlias, target.lastError()));
        return 1;
    }
    bool progressShown = false;
    // Each progress line overwrites the previous one with a carriage return, and the trailing
    // spaces cover the end of a longer earlier line. The final newline, written only when progress
    // was shown, puts the closing message on its own line.
    const Status st = CopyDataBase(source, target, [&](const QString& line) {
        std::fprintf(stderr, "\rcopy-db: %s   ", qPrintable(line));
        std::fflush(stderr);
        progressShown = true;
    });
    if (progressShown)
        std::fputc('\n', stderr);
    if (!st) {
        printError(st.message());
        return 1;
    }
    std::fprintf(stderr, "Data base %s copied to %s; counts and consistency checked\n",
                 qPrintable(fromAlias), qPrintable(toAlias));
    return 0;
}

} // namespace

bool IsStoreCommand(const QString& name) {
    return Commands.contains(name);
}

int RunStoreCommand(const QStringList& args) {
    // Help is recognised only as the word right after the command name. Otherwise the name in
    // args[0] picks the run function, whose own parser receives the whole list.
    if (args.size() > 1 && (args[1] == QLatin1String("--help") || args[1] == QLatin1String("-h"))) {
        std::fputs(qPrintable(StoreCommandsUsage()), stdout);
        return 0;
    }
    // Keys must match Commands, which IsStoreCommand checks before main calls this function.
    static const QMap<QString, std::function<int(const QStringList&)>> run = {
        {QStringLiteral("list"), runList},
        {QStringLiteral("export"), runExport},
        {QStringLiteral("import"), runImport},
        {QStringLiteral("table"), runTable},
        {QStringLiteral("consistency"), runConsistency},
        {QStringLiteral("create-db"), runCreateDb},
        {QStringLiteral("copy-db"), runCopyDb},
    };
    const auto it = run.find(args.value(0));
    return it != run.end() ? (*it)(args) : usageError(QStringLiteral("unknown command"));
}

void SetNewWorkFolder(bool isNew) { cli::setNewWorkFolder(isNew); }

QString StoreCommandsUsage() {
    return QStringLiteral(
        "Data base commands (each takes --workdir DIR, the working folder with\n"
        "Session.ini, Aliases.ini and the data base; default: your own data folder):\n"
        "\n"
        "  zeltran-cli list [--last-name X] [--patient-id N] [--test N]\n"
        "      The stored tests whose subject exists, oldest first: the retrieve\n"
        "      window's 21 columns, tab-separated, after a header line. Exit 1 when\n"
        "      none matches.\n"
        "  zeltran-cli export --test N [--test M ...] --out FILE [--hide-name COMMENT]\n"
        "      Writes each test as an ASCII test file: FILE without its extension\n"
        "      and .txt for one test, numbered from 0 in test-number order for\n"
        "      several (subj0.txt, subj1.txt, ...). --hide-name leaves out what\n"
        "      identifies the person: \"ID:\" and the subject's number within this\n"
        "      export for the first name, COMMENT (up to 40 characters) for the\n"
        "      last name, no patient ID, and of the personal details only the\n"
        "      diagnosis. Prints the files written.\n"
        "  zeltran-cli import FILE [--insert-name | --as-existing [--patient-id N] | --as-new]\n"
        "      Stores the test of an ASCII test file under a new test number and\n"
        "      prints that number. The subject is found by name:\n"
        "        --insert-name  insert the name when no subject bears it\n"
        "        --as-existing  store under the subject that bears it; when several\n"
        "                       do, --patient-id names the one\n"
        "        --as-new       insert the name as a new subject in any case\n"
        "      Without the option the case needs, nothing is stored (exit 1).\n"
        "  zeltran-cli table --test N --phase P [--unit mm|M|points|fraction|visus|logmar]\n"
        "      The results table of one phase (0..4, or manual, global, local,\n"
        "      threshold, words): a header line and one line a trial by\n"
        "      eccentricity, then direction, tab-separated; for the Global phase\n"
        "      the two lines of the score follow.\n"
        "  zeltran-cli consistency\n"
        "      Tests whose subject is missing, then trials whose test is missing.\n"
        "      Exit 0 when the data base is consistent, 1 when it is not.\n"
        "  zeltran-cli create-db --alias NAME\n"
        "      Creates the tables of a new data base under the alias: a new SQLite\n"
        "      file, or the tables in an empty server data base\n"
        "      (postgresql://... in Aliases.ini). Refused when they exist.\n"
        "  zeltran-cli copy-db --from ALIAS --to ALIAS\n"
        "      Copies every subject, personal row, test and trial with the same\n"
        "      numbers into an empty data base (create it first), in one\n"
        "      transaction; the copy is kept only when its counts per table and\n"
        "      its consistency report equal the source's.\n");
}

} // namespace zeltran
