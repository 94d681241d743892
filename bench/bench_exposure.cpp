// Exposure timing of the test screen at 1920 × 1080: how far the interval
// between the flush that shows a stimulus and the flush that removes it lies
// from the duration asked for, how long the first flush takes to come, and
// what drawing a stimulus and repainting the whole screen cost.
//
// Offscreen (default):  build/bench/bench_exposure
// Under X:              xvfb-run -s "-screen 0 1920x1080x24"
//                           env QT_QPA_PLATFORM=xcb build/bench/bench_exposure
#include "DisplaySync.h"
#include "ExposurePriority.h"
#include "Forms.h"
#include "NumericLocale.h"
#include "PerfClock.h"
#include "Session.h"
#include "SharedRoutines.h"
#include "StimulusFont.h"
#include "TWheel.h"
#include "Timing.h"
#include "WheelDrawing.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QScreen>
#include <QTemporaryDir>
#include <QWindow>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <thread>
#include <vector>

using namespace zeltran;

namespace {

Session* g_session = nullptr;
TWheel* g_wheel = nullptr;

double quantile(std::vector<double> v, double q) {
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const double pos = q * (v.size() - 1);
    const size_t lo = static_cast<size_t>(std::floor(pos));
    const size_t hi = std::min(lo + 1, v.size() - 1);
    return v[lo] + (v[hi] - v[lo]) * (pos - lo);
}

// Nodes of the wheel that a stimulus may take, as the trial loop would.
std::vector<QPoint> stimulusPoints() {
    std::vector<QPoint> pts;
    const WheelGeometry& g = g_wheel->wheelGeometry();
    for (int s = 1; s <= g.NumSpokes; ++s)
        for (int r = 1; r <= g.NumRings; ++r)
            if (!g_wheel->PointerOverlap(g.Node[s][r]))
                pts.push_back(g.Node[s][r]);
    return pts;
}

void exposure(benchmark::State& state) {
    const double duration = state.range(0) / 1000.0;
    const int count = 200;
    const auto pts = stimulusPoints();
    const char* letters[] = {"C", "D", "H", "K", "N", "O", "R", "S", "V", "Z"};
    const QColor fg = QColor::fromRgb(GrayColor(*g_session, g_session->myForegrInd));
    std::vector<double> err, absErr, onset, onsetFlush, erase;
    int realtime = 0;
    for (auto _ : state) {
        for (int i = 0; i < count; ++i) {
            const QPoint p = pts[size_t(i) % pts.size()];
            g_wheel->ShowStimulus(QString::fromLatin1(letters[i % 10]), p, fg, duration,
                                  g_wheel->LetterSize(p));
            const StimulusTiming& t = g_wheel->LastStimulusTiming();
            err.push_back((t.exposure - duration) * 1000);
            absErr.push_back(std::fabs(t.exposure - duration) * 1000);
            onset.push_back(t.onsetLatency * 1000);
            onsetFlush.push_back(t.onsetFlush * 1000);
            erase.push_back(t.eraseCost * 1000);
            realtime += t.realtime;
            // Between stimuli the trial loop waits for the examiner and a
            // random delay of at least half a second; a short pause stands in
            // for it (and keeps the real-time share of the thread realistic).
            QApplication::processEvents();
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    }
    state.counters["n"] = double(err.size());
    state.counters["realtime"] = realtime;
    state.counters["err_med_ms"] = quantile(err, 0.5);
    state.counters["abs_err_med_ms"] = quantile(absErr, 0.5);
    state.counters["abs_err_p99_ms"] = quantile(absErr, 0.99);
    state.counters["abs_err_max_ms"] = quantile(absErr, 1.0);
    state.counters["err_min_ms"] = quantile(err, 0.0);
    state.counters["onset_med_ms"] = quantile(onset, 0.5);
    state.counters["onset_p99_ms"] = quantile(onset, 0.99);
    state.counters["onset_max_ms"] = quantile(onset, 1.0);
    state.counters["flush_on_med_ms"] = quantile(onsetFlush, 0.5);
    state.counters["flush_off_med_ms"] = quantile(erase, 0.5);
    state.counters["flush_off_p99_ms"] = quantile(erase, 0.99);
}

// The floor this machine sets: the same real-time busy waits with nothing
// drawn, and the longest stall between two clock reads in each. A stall at
// the end of a wait lengthens an exposure by as much, whatever the program.
void stallBaseline(benchmark::State& state) {
    const double duration = state.range(0) / 1000.0;
    const int64_t freq = QueryPerfFrequency();
    std::vector<double> stalls;
    int over = 0;
    for (auto _ : state) {
        for (int i = 0; i < 200; ++i) {
            double longest = 0;
            {
                ExposurePriority priority;
                const int64_t start = QueryPerfCounter();
                const int64_t ticks = WaitTicks(duration, freq);
                int64_t prev = start, now = start;
                while (now - start < ticks) {
                    now = QueryPerfCounter();
                    longest = std::max(longest, double(now - prev) / freq * 1000);
                    prev = now;
                }
            }
            stalls.push_back(longest);
            over += longest > 0.3;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    }
    state.counters["stall_med_ms"] = quantile(stalls, 0.5);
    state.counters["stall_p99_ms"] = quantile(stalls, 0.99);
    state.counters["stall_max_ms"] = quantile(stalls, 1.0);
    state.counters["waits_stalled_over_0.3ms"] = over;
}

// Drawing one stimulus into the canvas: font, layout, cleared ellipse, letter.
void drawStimulus(benchmark::State& state) {
    QImage canvas(1920, 1080, QImage::Format_RGB32);
    canvas.fill(Qt::white);
    const WheelGeometry& g = g_wheel->wheelGeometry();
    const QPoint p = g.Node[3][6];
    const double size = g_wheel->LetterSize(p);
    const QFont face = g_wheel->font();
    for (auto _ : state) {
        QPainter painter(&canvas);
        const StimulusFont font(face, RoundEven(size * g_session->FontHeightRatio));
        const StimulusLayout l = LayoutStimulus(font, QStringLiteral("K"), p, g.BaseLetterPx);
        FillEllipse(painter, l.BoxRect(), Qt::white);
        DrawStimulusShape(painter, StimulusShape::Text, QStringLiteral("K"), p, Qt::black,
                          Qt::white, size, font, l);
        benchmark::DoNotOptimize(canvas.constBits());
    }
}

// The flush of one stimulus area to the screen, completed.
void flushStimulusRect(benchmark::State& state) {
    const WheelGeometry& g = g_wheel->wheelGeometry();
    const QRect r(g.Node[3][6] - QPoint(30, 40), QSize(60, 80));
    for (auto _ : state)
        g_wheel->FlushCanvas(r);
}

// FormPaint into the canvas alone.
void paintFieldOnCanvas(benchmark::State& state) {
    QImage canvas(1920, 1080, QImage::Format_RGB32);
    const FieldColors c = g_wheel->Colors();
    for (auto _ : state) {
        canvas.fill(c.Window);
        QPainter painter(&canvas);
        PaintField(painter, g_wheel->wheelGeometry(), c);
        benchmark::DoNotOptimize(canvas.constBits());
    }
}

// A full repaint: the field drawn afresh and the whole window flushed.
void fullRepaint(benchmark::State& state) {
    for (auto _ : state) {
        g_wheel->Repaint();
        CompleteDisplayFlush();
    }
}

} // namespace

int main(int argc, char** argv) {
    // Offscreen with a full-HD screen unless a platform is given.
    QTemporaryDir tmp;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        const QString cfg = tmp.filePath(QStringLiteral("screen.json"));
        QFile f(cfg);
        if (f.open(QIODevice::WriteOnly))
            f.write(R"({"screens":[{"name":"bench","x":0,"y":0,"width":1920,"height":1080,)"
                    R"("logicalDpi":96,"logicalBaseDpi":96,"dpr":1}]})");
        f.close();
        qputenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + cfg).toLocal8Bit());
    }
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
        QFile::setPermissions(tmp.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                              QFileDevice::ExeOwner);
        qputenv("XDG_RUNTIME_DIR", tmp.path().toLocal8Bit());
    }
    QApplication app(argc, argv);
    zeltran::UsePointAsDecimalSeparator();

    Session session;
    session.PerfFrequency = QueryPerfFrequency();
    // The shipped working folder, for the warning tone.
    session.WorkDir = QFileInfo(QStringLiteral(__FILE__)).dir().filePath(QStringLiteral("../data"));
    session.ManualMode = true;
    Forms forms;
    TWheel wheel(session, forms);
    forms.Wheel = &wheel;
    QFont face(session.FontName);
    face.setBold(true);
    wheel.setFont(face);
    wheel.OpenTone();
    wheel.show();
    for (int i = 0; i < 500 && !(wheel.windowHandle() && wheel.windowHandle()->isExposed()); ++i)
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    if (wheel.size() != QSize(1920, 1080)) {
        wheel.setWindowState(Qt::WindowNoState);
        wheel.setGeometry(0, 0, 1920, 1080);
    }
    for (int i = 0; i < 20; ++i)
        QApplication::processEvents();
    wheel.Repaint();
    g_session = &session;
    g_wheel = &wheel;
    std::printf("platform %s, test screen %dx%d, R %d px, base letter %d px\n",
                qPrintable(QGuiApplication::platformName()), wheel.width(), wheel.height(),
                wheel.wheelGeometry().R, wheel.wheelGeometry().BaseLetterPx);

    benchmark::RegisterBenchmark("Exposure/250ms", exposure)
        ->Arg(250)
        ->Iterations(1)
        ->Unit(benchmark::kSecond);
    benchmark::RegisterBenchmark("Exposure/50ms", exposure)
        ->Arg(50)
        ->Iterations(1)
        ->Unit(benchmark::kSecond);
    benchmark::RegisterBenchmark("StallBaseline/250ms", stallBaseline)
        ->Arg(250)
        ->Iterations(1)
        ->Unit(benchmark::kSecond);
    benchmark::RegisterBenchmark("DrawStimulus", drawStimulus)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("FlushStimulusRect", flushStimulusRect)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("PaintFieldOnCanvas", paintFieldOnCanvas)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("FullRepaint", fullRepaint)->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
