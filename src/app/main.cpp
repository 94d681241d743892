// Start-up and shutdown of the program.

#include "AppWindows.h"
#include "Demo.h"
#include "InstanceLock.h"
#include "MessageBox.h"
#include "NumericLocale.h"
#include "PerfClock.h"
#include "Session.h"
#include "SessionFile.h"
#include "TMainForm.h"
#include "WorkFolder.h"

#include <QApplication>
#include <QDir>
#include <QScreen>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <cstring>
#include <string>

using namespace zeltran;

namespace {

void printUsage() {
    std::printf("Usage: zeltran [--workdir DIR] [--demo [--observer KEY=VALUE,...] [--seed N]]\n"
                "               [--help] [--version]\n"
                "\n"
                "A computerised test of central vision.\n"
                "\n"
                "  --workdir DIR  working folder with Session.ini, Stimuli.ini, the grid files,\n"
                "                 Help/ and the data bases (default: your own data folder,\n"
                "                 %s,\n"
                "                 made from the program's files on the first start)\n"
                "  --demo         a demo subject takes a whole test of all four phases: a\n"
                "                 simulated subject answers the prompts; nothing is stored\n"
                "                 unless you save\n"
                "  --observer L   the demo subject (keys as for zeltran-cli simulate)\n"
                "  --seed N       seeds the demo subject (default 1)\n"
                "  --help         show this text\n"
                "  --version      show the version\n",
                qPrintable(DefaultWorkFolder()));
}

// Shows a start-up failure and also writes it on standard error.
int fail(const QString& message) {
    if (MessageBox::hasPresenter())
        std::fprintf(stderr, "zeltran: %s\n", qPrintable(displayText(message)));
    MessageBox::error(message);
    return 1;
}

// SIGTERM and SIGINT close the front panel the normal way, so the shutdown
// sequence runs and the marker goes.
int signalPipe[2] = {-1, -1};
void onSignal(int) {
    const char c = 1;
    [[maybe_unused]] const auto n = ::write(signalPipe[0], &c, 1);
}

bool haveDisplay() {
    if (!qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        return true;
    return !qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

} // namespace

int main(int argc, char** argv) {
    QString workDir;
    bool demo = false;
    DemoOptions demoOptions;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            printUsage();
            return 0;
        }
        if (std::strcmp(argv[i], "--version") == 0) {
            std::printf("zeltran %s\n", ZELTRAN_VERSION);
            return 0;
        }
        if (std::strcmp(argv[i], "--workdir") == 0 && i + 1 < argc) {
            workDir = QString::fromLocal8Bit(argv[++i]);
        } else if (std::strcmp(argv[i], "--demo") == 0) {
            demo = true;
        } else if (std::strcmp(argv[i], "--observer") == 0 && i + 1 < argc) {
            if (Status st = ParseObserverParams(QString::fromLocal8Bit(argv[++i]), demoOptions.subject); !st) {
                std::fprintf(stderr, "zeltran: %s\n", qPrintable(st.message()));
                return 2;
            }
        } else if (std::strcmp(argv[i], "--seed") == 0 && i + 1 < argc) {
            bool ok = false;
            demoOptions.seed = QString::fromLocal8Bit(argv[++i]).toUInt(&ok);
            if (!ok) {
                std::fprintf(stderr, "zeltran: the seed must be a whole number\n");
                return 2;
            }
        } else {
            std::fprintf(stderr, "zeltran: unknown argument '%s'\n", argv[i]);
            printUsage();
            return 2;
        }
    }
    if (!haveDisplay()) {
        std::fprintf(stderr, "zeltran: no display (set DISPLAY, or run under xvfb-run)\n");
        return 1;
    }

    QApplication app(argc, argv);
    // Files, the data base and the command line write and read a point.
    UsePointAsDecimalSeparator();
    QApplication::setApplicationName(QStringLiteral("Zeltran"));
    QApplication::setApplicationVersion(QStringLiteral(ZELTRAN_VERSION));
    // ZELTRAN_NO_DIALOGS=1 runs without message boxes: every message goes to
    // standard error and every question takes its first answer (for scripted
    // and headless runs).
    if (qEnvironmentVariable("ZELTRAN_NO_DIALOGS") == QLatin1String("1")) {
        MessageBox::setObserver([](const MessageBox::Shown& m) {
            std::fprintf(stderr, "zeltran: %s\n", qPrintable(displayText(m.text)));
        });
    } else {
        InstallMessageBoxPresenter();
    }

    // Without --workdir the examiner's own data folder serves, made (or
    // completed) from the shipped files.
    Session session;
    if (workDir.isEmpty()) {
        workDir = DefaultWorkFolder();
        WorkFolderSetup setup;
        if (Status st = PrepareWorkFolder(workDir, ShippedDataDir(QCoreApplication::applicationDirPath()), &setup);
            !st)
            return fail(st.message());
        session.WorkFolderNew = setup.created;
    }
    if (!QDir::setCurrent(workDir))
        return fail(QStringLiteral("Cannot open the working folder ") + workDir);
    session.WorkDir = QDir::currentPath();

    // 1. A clock fine enough to time a stimulus.
    session.PerfFrequency = QueryPerfFrequency();
    if (session.PerfFrequency == 0)
        return fail(QStringLiteral("Your PC does not support hardware timer.\n\rThis program cannot run"));

    // 2. One instance only.
    InstanceLock marker(session.WorkDir);
    if (!marker.CheckUniqueInstance())
        return fail(QStringLiteral("This program is already loaded"));

    // 3. Settings, grid and stimuli.
    if (Status st = LoadSession(session); !st)
        return fail(st.message());

    // 4. The long-lived windows, then the main loop.
    int result = 0;
    {
        AppWindows windows(session);
        TMainForm* mainForm = windows.forms.MainForm;
        std::unique_ptr<QSocketNotifier> signalNotifier;
        if (::socketpair(AF_UNIX, SOCK_STREAM, 0, signalPipe) == 0) {
            signalNotifier = std::make_unique<QSocketNotifier>(signalPipe[1], QSocketNotifier::Read);
            // Nobody is there to answer at logout or shutdown: nothing is
            // asked, an unsaved test goes to the recovery file.
            QObject::connect(signalNotifier.get(), &QSocketNotifier::activated, mainForm, [mainForm] {
                char c;
                [[maybe_unused]] const auto n = ::read(signalPipe[1], &c, 1);
                mainForm->Terminate();
                mainForm->close();
                QApplication::quit();
            });
            std::signal(SIGTERM, onSignal);
            std::signal(SIGINT, onSignal);
        }
        // Once the shutdown has run the program ends, even from inside a
        // window that still waits (a test or the demo running): nothing may
        // live on without its front panel and keep the marker.
        QObject::connect(mainForm, &TMainForm::finished, mainForm, [&marker] {
            if (QThread::currentThread()->loopLevel() > 1) {
                marker.ReleaseInstanceMarker();
                std::fflush(nullptr);
                ::_exit(0);
            }
        });
        DemoCalibration demoCalibration;
        if (demo) {
            QScreen* screen = QGuiApplication::primaryScreen();
            const QRect g = screen->geometry();
            const double dpi = screen->physicalDotsPerInch();
            demoCalibration = PrepareDemoSession(session, g.width(), g.height(), dpi > 0 ? 25.4 / dpi : 0.25);
        }
        mainForm->show();
        if (demo) {
            Forms& forms = windows.forms;
            QTimer::singleShot(300, mainForm, [&session, &forms, &demoOptions, &demoCalibration] {
                RunDemo(session, forms, demoOptions, demoCalibration);
            });
        }
        result = QApplication::exec();
    }
    // 7. The marker goes with the process (also on the early returns above).
    marker.ReleaseInstanceMarker();
    return result;
}
