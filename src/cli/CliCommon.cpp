/*
 * Shared helpers of the zeltran-cli data base commands: error printing on standard error, a small
 * option parser, test-number parsing, and Store, which loads the working folder's session and
 * opens its data base. A command parses its arguments into Options first, then passes them to
 * Store::open. Store::open reads --workdir, sends the program's error and warning messages to
 * printError and loads the session. The new-folder flag is a file-level global that open copies
 * into the session, so setNewWorkFolder must run before open.
 */
#include "CliCommon.h"

#include "MessageBox.h"
#include "SessionFile.h"
#include "SharedRoutines.h"

#include <QDir>

#include <algorithm>
#include <cstdio>

namespace zeltran::cli {

namespace {
bool g_newWorkFolder = false;
} // namespace

void printError(const QString& text) {
    std::fprintf(stderr, "zeltran-cli: %s\n", qPrintable(displayText(text)));
}

int usageError(const QString& message) {
    printError(message);
    std::fprintf(stderr, "Try 'zeltran-cli --help'.\n");
    return 2;
}

// Scans in order from index 1 and stops at the first problem. A name in withValue takes the next
// argument as its value even when it starts with "--", so "--out --all" sets --out to "--all".
// Other "--" words are errors, and single-dash words such as "-h" count as positional.
std::optional<QString> parseOptions(const QStringList& args, const QStringList& withValue,
                                    const QStringList& flags, int maxPositional, Options& out) {
    for (int i = 1; i < args.size(); ++i) {
        const QString& a = args[i];
        if (withValue.contains(a)) {
            if (i + 1 >= args.size())
                return QStringLiteral("'%1' lacks its value").arg(a);
            out.values[a] << args[++i];
        } else if (flags.contains(a)) {
            out.flags << a;
        } else if (a.startsWith(QLatin1String("--"))) {
            return QStringLiteral("unknown option '%1' for %2").arg(a, args[0]);
        } else {
            if (out.positional.size() >= maxPositional)
                return QStringLiteral("unexpected argument '%1'").arg(a);
            out.positional << a;
        }
    }
    return std::nullopt;
}

std::optional<int32_t> positiveNumber(const QString& text) {
    bool ok = false;
    const long long v = text.toLongLong(&ok);
    if (!ok || v < 1 || v > 2147483647LL)
        return std::nullopt;
    return int32_t(v);
}

// Pieces are trimmed only in comma lists, duplicates are dropped and the result is sorted: "3, 1"
// and "3" give [1, 3]. An empty piece, as in "3,", fails the whole call.
std::optional<QList<int32_t>> testNumbers(const QStringList& values, bool commaLists) {
    QList<int32_t> numbers;
    for (const QString& value : values)
        for (const QString& text :
             commaLists ? value.split(QLatin1Char(',')) : QStringList{value}) {
            const auto v = positiveNumber(commaLists ? text.trimmed() : text);
            if (!v)
                return std::nullopt;
            if (!numbers.contains(*v))
                numbers << *v;
        }
    std::sort(numbers.begin(), numbers.end());
    return numbers;
}

void setNewWorkFolder(bool isNew) {
    g_newWorkFolder = isNew;
}

bool Store::open(const Options& o) {
    s.WorkDir = QDir(o.has("--workdir") ? o.value("--workdir") : QDir::currentPath()).absolutePath();
    // The program's messages are the command's diagnostics; questions never
    // reach here (the commands answer them from their options).
    MessageBox::setObserver([](const MessageBox::Shown& m) {
        if (m.kind == MessageBox::Kind::Error || m.kind == MessageBox::Kind::Warning)
            printError(m.text);
    });
    if (Status st = LoadSession(s); !st) {
        printError(st.message());
        return false;
    }
    s.WorkFolderNew = g_newWorkFolder;
    db = std::make_unique<DataBase>(s);
    db->setCreateMissing(DataBase::CreateMissing::Never);
    // The failure's message carries its reason.
    return db->OpenDataBase();
}

} // namespace zeltran::cli
