// The Evaluate window while it evaluates: how long Cancel takes to end a run
// on an FVC-sized folder (100 fingers x 8 drawn impressions), how long the
// GUI thread is ever kept from its events meanwhile (a 5 ms timer's longest
// gap: a frame that could not be drawn), and how long a whole run takes in
// the window against halvard-eval's process on the same folder.
//
// The folder is drawn once into a temporary folder (eval-make-finger-set's
// renderer), or read from HALVARD_EVAL_BENCH_SET.
#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

#include "app/qt/evaluate_dialog.h"
#include "finger_set.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// A folder of fingers x 8 impressions, drawn once per process.
fs::path DrawnSet(int fingers) {
    const fs::path dir = fs::temp_directory_path() / ("halvard-evaluate-bench-" + std::to_string(fingers));
    if (!fs::exists(dir / ("1_8.png"))) {
        eval_test::FingerSetSpec spec;
        spec.fingers = fingers;
        spec.impressions = 8;
        spec.range = eval_test::FvcLikeImpressions();
        eval_test::WriteFingerSet(dir, spec);
    }
    return dir;
}

fs::path BenchSet(int fingers) {
    if (const char* given = std::getenv("HALVARD_EVAL_BENCH_SET"); given && *given) return given;
    return DrawnSet(fingers);
}

// The longest gap between two ticks of a 5 ms timer on the GUI thread while `busy` holds.
struct GuiGaps {
    QTimer timer;
    QElapsedTimer clock;
    qint64 last = 0, longest = 0;
    GuiGaps() {
        timer.setInterval(5);
        QObject::connect(&timer, &QTimer::timeout, [this] {
            const qint64 now = clock.elapsed();
            longest = std::max(longest, now - last);
            last = now;
        });
        clock.start();
        timer.start();
    }
};

// Runs the GUI thread's events as the window's own loop does: waiting for
// them (the 5 ms timer wakes it), not spinning a core the evaluation needs.
void PumpUntil(const std::function<bool()>& done, std::chrono::seconds timeout) {
    const auto until = std::chrono::steady_clock::now() + timeout;
    while (!done() && std::chrono::steady_clock::now() < until)
        QApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
}

void BM_EvaluateWindowCancel(benchmark::State& state) {
    const fs::path set = BenchSet(100);
    for (auto _ : state) {
        EvaluateDialog dialog(QString::fromStdString(set.string()));
        dialog.show();
        GuiGaps gaps;
        dialog.Run();
        PumpUntil([] { return false; }, 4s);  // well under way: features read, comparisons begun
        const auto cancelled = std::chrono::steady_clock::now();
        dialog.Cancel();
        PumpUntil([&] { return !dialog.Running(); }, 60s);
        const double cancelMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - cancelled).count();
        state.SetIterationTime(cancelMs / 1000);
        state.counters["cancel_ms"] = cancelMs;
        state.counters["longest_gui_gap_ms"] = double(gaps.longest);
    }
}
BENCHMARK(BM_EvaluateWindowCancel)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

// A whole run of a 10-finger folder in the window, beside halvard-eval on it.
void BM_EvaluateWindowWholeRun(benchmark::State& state) {
    const fs::path set = DrawnSet(10);
    const std::string program = (fs::path(QCoreApplication::applicationDirPath().toStdString()) / "halvard-eval").string();
    const std::string command = program + " --csv /dev/null --html /dev/null '" + set.string() + "' >/dev/null 2>&1";
    int round = 0;
    for (auto _ : state) {
        // Each goes first in turn, so that neither gains from the other's warm caches.
        double programS = 0;
        int status = 0;
        const auto runProgram = [&] {
            const auto programStart = std::chrono::steady_clock::now();
            status = std::system(command.c_str());
            programS = std::chrono::duration<double>(std::chrono::steady_clock::now() - programStart).count();
        };
        if (round++ % 2 == 1) runProgram();
        EvaluateDialog dialog(QString::fromStdString(set.string()));
        dialog.show();
        GuiGaps gaps;
        const auto start = std::chrono::steady_clock::now();
        dialog.Run();
        PumpUntil([&] { return !dialog.Running(); }, 600s);
        const double windowS = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (round % 2 == 1) runProgram();
        state.SetIterationTime(windowS);
        state.counters["window_s"] = windowS;
        state.counters["halvard_eval_s"] = programS;
        state.counters["halvard_eval_status"] = status;
        state.counters["longest_gui_gap_ms"] = double(gaps.longest);
    }
}
BENCHMARK(BM_EvaluateWindowWholeRun)->Iterations(2)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
