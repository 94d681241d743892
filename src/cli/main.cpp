// zeltran-cli: runs the test protocols headless with a simulated subject, and
// the data base commands (CliStore).

#include "CliReports.h"
#include "CliStore.h"
#include "MessageBox.h"
#include "NumericLocale.h"
#include "SimulatedObserver.h"
#include "Simulation.h"
#include "WorkFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QStringList>
#include <QTextStream>

#include <cstdio>
#include <memory>
#include <string_view>

using namespace zeltran;

namespace {

// Builds the full usage text: the simulate part with the default work folder and the observer keys
// filled in, then the parts for the data base and report commands. It goes to stdout for help and
// to stderr after a usage error.
void printUsage(FILE* to) {
    const QString text =
        QStringLiteral(
            "Usage: zeltran-cli simulate [--workdir DIR] [--protocol PROTOCOL] [--seed N]\n"
            "                            [--observer KEY=VALUE,...]... [--screen WIDTHxHEIGHT]\n"
            "                            [--clicks N]\n"
            "       zeltran-cli --help | --version\n"
            "\n"
            "simulate runs test protocols through the trial engine with a simulated subject\n"
            "on a screen kept in memory, and prints every trial of every phase in recording\n"
            "order (tab-separated, with a header line), then the Global score text.\n"
            "Nothing is stored.\n"
            "\n"
            "  --workdir DIR      working folder with Session.ini, Stimuli.ini and the grid\n"
            "                     files (default: your own data folder, made from the\n"
            "                     program's files on the first start:\n"
            "                     ") + DefaultWorkFolder() + QStringLiteral(")\n"
            "  --protocol P       manual     a Manual run of --clicks clicks\n"
            "                     global     the Global phase\n"
            "                     local      Global, then Local around the node picked\n"
            "                     threshold  Global, Local, then Threshold\n"
            "                     words      Global, Local, then Words\n"
            "                     all        All four phases in turn, then a Manual run\n"
            "                     (default: all)\n"
            "  --seed N           seeds the test's random choices and the subject (default 1)\n"
            "  --observer LIST    the simulated subject, as KEY=VALUE pairs separated by\n"
            "                     commas; the option may be given more than once. Keys:\n") +
        ObserverKeysHelp() +
        QStringLiteral(
            "                     With no observer options the subject has healthy\n"
            "                     central vision.\n"
            "  --screen WxH       client area of the simulated screen (default 1920x1080)\n"
            "  --clicks N         clicks of a Manual run, 1..64 (default 12)\n"
            "\n"
            "Columns: phase, trial, eccentricity (deg), direction (deg), shown, answer,\n"
            "score (2 recognised, 1 misread, 0 not seen), letter size (mm on the screen).\n"
            "\n"
            "Example:\n"
            "  zeltran-cli simulate --workdir data --protocol all --seed 1 \\\n"
            "      --observer scotoma=0:4:1.5,threshold=3\n\n") +
        StoreCommandsUsage() + ReportCommandsUsage();
    std::fputs(qPrintable(text), to);
}

// Every usage error prints its message, then the full usage, and returns exit code 2.
int usageError(const QString& message) {
    std::fprintf(stderr, "zeltran-cli: %s\n\n", qPrintable(message));
    printUsage(stderr);
    return 2;
}

// Accepts only text that parses as a base-10 whole number within lo..hi inclusive, so "0x10" is
// refused; out is left untouched on failure.
bool parseInt(const QString& text, long long lo, long long hi, long long& out) {
    bool ok = false;
    const long long v = text.toLongLong(&ok);
    if (!ok || v < lo || v > hi)
        return false;
    out = v;
    return true;
}

} // namespace

int main(int argc, char** argv) {
    // The report draws text, which needs the fonts of a GUI application; it
    // runs without a display.
    const bool drawing = argc > 1 && std::string_view(argv[1]) == "report";
    // Offscreen is set only when the user has chosen no platform, and before the application
    // object exists, since the GUI application reads QT_QPA_PLATFORM as it starts. Only report
    // gets a QGuiApplication; every other command gets a plain QCoreApplication.
    if (drawing && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    std::unique_ptr<QCoreApplication> app = drawing
                                                ? std::make_unique<QGuiApplication>(argc, argv)
                                                : std::make_unique<QCoreApplication>(argc, argv);
    UsePointAsDecimalSeparator();
    // QCoreApplication::arguments holds the program name first; mid(1) leaves the command at
    // args[0].
    QStringList args = QCoreApplication::arguments().mid(1);
    if (args.isEmpty())
        return usageError(QStringLiteral("a command is needed"));
    if (args[0] == QLatin1String("--help") || args[0] == QLatin1String("-h") ||
        args[0] == QLatin1String("help")) {
        printUsage(stdout);
        return 0;
    }
    if (args[0] == QLatin1String("--version")) {
        std::printf("zeltran-cli %s\n", ZELTRAN_VERSION);
        return 0;
    }
    // Without --workdir every command works in the user's own data folder,
    // made (or completed) from the shipped files.
    if (!args.contains(QLatin1String("--workdir"))) {
        // The default folder is prepared from ShippedDataDir of the executable's folder before any
        // command runs; a failure ends the run with exit 1. SetNewWorkFolder then learns whether
        // the folder was just made.
        const QString dir = DefaultWorkFolder();
        WorkFolderSetup setup;
        if (Status st = PrepareWorkFolder(dir, ShippedDataDir(QCoreApplication::applicationDirPath()), &setup);
            !st) {
            std::fprintf(stderr, "zeltran-cli: %s\n", qPrintable(st.message()));
            return 1;
        }
        SetNewWorkFolder(setup.created);
        // Inserting the value and then the option, both at index 1, gives [command, --workdir,
        // dir, ...], so every command's parser finds --workdir as if it had been typed.
        args.insert(1, dir);
        args.insert(1, QStringLiteral("--workdir"));
    }
    // Report and store commands receive the whole list with their name in args[0]; only simulate
    // is parsed in this function.
    if (IsReportCommand(args[0]))
        return RunReportCommand(args);
    if (IsStoreCommand(args[0]))
        return RunStoreCommand(args);
    if (args[0] != QLatin1String("simulate"))
        return usageError(QStringLiteral("unknown command '%1'").arg(args[0]));

    SimulationOptions options;
    // The current folder is only a starting value, since --workdir is present by now and the loop
    // normally replaces it.
    options.workDir = QDir::currentPath();
    for (int i = 1; i < args.size(); ++i) {
        const QString& a = args[i];
        // Help is checked before the value, so a trailing --help is not refused as an option
        // lacking its value.
        if (a == QLatin1String("--help") || a == QLatin1String("-h")) {
            printUsage(stdout);
            return 0;
        }
        // Every simulate option takes exactly one value, consumed by ++i; a last option without
        // one is refused.
        if (i + 1 >= args.size())
            return usageError(QStringLiteral("'%1' is unknown or lacks its value").arg(a));
        const QString value = args[++i];
        long long n = 0;
        if (a == QLatin1String("--workdir")) {
            options.workDir = QDir(value).absolutePath();
        } else if (a == QLatin1String("--protocol")) {
            if (!SimulationProtocols().contains(value.toLower()))
                return usageError(QStringLiteral("unknown protocol '%1'").arg(value));
            options.protocol = value.toLower();
        } else if (a == QLatin1String("--seed")) {
            // The range is exactly that of uint32_t, so the cast below cannot wrap.
            if (!parseInt(value, 0, 0xFFFFFFFFLL, n))
                return usageError(
                    QStringLiteral("the seed must be a whole number from 0 to 4294967295"));
            options.seed = uint32_t(n);
        } else if (a == QLatin1String("--observer")) {
            // --observer may be repeated, and each occurrence is parsed into the same
            // options.observer.
            if (Status st = ParseObserverParams(value, options.observer); !st)
                return usageError(st.message());
        } else if (a == QLatin1String("--screen")) {
            // Lower-casing lets "1920X1080" split on the x too; each side must be 100..20000
            // pixels.
            const QStringList wh = value.toLower().split(QLatin1Char('x'));
            long long w = 0, h = 0;
            if (wh.size() != 2 || !parseInt(wh[0], 100, 20000, w) ||
                !parseInt(wh[1], 100, 20000, h))
                return usageError(
                    QStringLiteral("the screen is WIDTHxHEIGHT, 100 to 20000 pixels each"));
            options.width = int(w);
            options.height = int(h);
        } else if (a == QLatin1String("--clicks")) {
            if (!parseInt(value, 1, 64, n))
                return usageError(QStringLiteral("the clicks must number 1 to 64"));
            options.manualClicks = int(n);
        } else {
            return usageError(QStringLiteral("unknown option '%1'").arg(a));
        }
    }

    QTextStream out(stdout);
    QStringList messages;
    // Trials go to stdout through out. stdout is flushed before the collected messages and any
    // error go to stderr, so the table is complete before them.
    const Status st = RunSimulation(options, out, &messages);
    std::fflush(stdout);
    for (const QString& m : messages)
        std::fprintf(stderr, "zeltran-cli: %s\n", qPrintable(m));
    if (!st) {
        std::fprintf(stderr, "zeltran-cli: %s\n", qPrintable(displayText(st.message())));
        return 1;
    }
    return 0;
}
