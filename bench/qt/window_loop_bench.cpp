// The capture loop in the real window, with the simulated sensor capturing at
// once (placement 0) and Steup_Value 500 on the KV560 page, against the bare
// simulated captures per second measured in the same run.
//
// Counters: frames per second in the window and bare; the GUI thread's CPU
// time per frame and per second; how late the GUI thread answers other events
// while the loop runs (a queued call every 5 ms from another thread: p50 and
// p99 delay).
//
// Run with the status bar following the page (argument 1) and without it
// (0: hidden and cut off from the page's record), so what the status bar
// costs the loop shows against a baseline of the same run.
//
// Runs on the offscreen platform unless QT_QPA_PLATFORM says otherwise.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QEventLoop>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <mutex>
#include <thread>
#include <vector>

#include "app/qt/calder_app.h"
#include "app/sensor_module.h"
#include "capture/capture_session.h"
#include "resources/resource_ids.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kRunTime = std::chrono::seconds(4);

double ThreadCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// Bare captures per second: CaptureImage alone, as fast as it returns.
double BareCapturesPerSecond(const sdk::SensorLibrary& library) {
    std::vector<std::uint8_t> work1(capture::kWorkBufferSize1), work2(capture::kWorkBufferSize2);
    std::vector<std::uint8_t> image(capture::kCaptureHeaderSize + 1024 * 1024);
    std::array<std::uint8_t, 2048> features{};
    int32_t length = 0, zero = 0;
    library.SensorOpen();
    library.QRVHT330SetMode(sdk::mode::kImage, &zero, image.data());
    library.CaptureImage(work1.data(), work2.data(), features.data(), &length, 5000);  // builds the finger once
    const auto start = Clock::now();
    int frames = 0;
    while (Clock::now() - start < kRunTime / 2) {
        library.CaptureImage(work1.data(), work2.data(), features.data(), &length, 5000);
        ++frames;
    }
    return frames / std::chrono::duration<double>(Clock::now() - start).count();
}

// Sends a queued call to the GUI thread every 5 ms and records how late each runs.
class EventProbe {
public:
    explicit EventProbe(QObject* receiver) : receiver_(receiver) {
        thread_ = std::thread([this] {
            while (!stop_) {
                const auto sent = Clock::now();
                QMetaObject::invokeMethod(receiver_, [this, sent] {
                    std::lock_guard lock(mutex_);
                    delays_.push_back(std::chrono::duration<double, std::milli>(Clock::now() - sent).count());
                }, Qt::QueuedConnection);
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
        });
    }
    ~EventProbe() { Stop(); }
    void Stop() {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
    }
    double Percentile(double p) {
        std::lock_guard lock(mutex_);
        if (delays_.empty()) return 0;
        std::vector<double> sorted = delays_;
        std::sort(sorted.begin(), sorted.end());
        return sorted[std::min(sorted.size() - 1, std::size_t(p * double(sorted.size())))];
    }

private:
    QObject* receiver_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
    std::mutex mutex_;
    std::vector<double> delays_;
};

// Runs the GUI thread's event loop for a while.
void RunEventsFor(std::chrono::milliseconds time) {
    QEventLoop loop;
    QTimer::singleShot(time, &loop, &QEventLoop::quit);
    loop.exec();
}

// The number of the last capture the log reports ("iter= n").
long LastIteration(const std::string& log) {
    const auto at = log.rfind("iter= ");
    return at == std::string::npos ? -1 : std::strtol(log.c_str() + at + 6, nullptr, 10);
}

void BM_CaptureLoopInTheWindow(benchmark::State& state) {
    const bool statusBar = state.range(0) != 0;
    setenv("HALVARD_SIM_PLACEMENT_MS", "0", 1);
    setenv("HALVARD_SIM_CONTROL", "off", 1);
    const sdk::LoadedModule module = sdk::LoadedModule::Open(HALVARD_SIM_MODULE_PATH);
    const app::BoundSensorLibrary bound = app::BindSensorLibrary(module);
    if (!bound.library) return state.SkipWithError(bound.problem.c_str());
    for (auto _ : state) {
        const double bare = BareCapturesPerSecond(*bound.library);
        double windowFps = 0, guiMsPerFrame = 0, guiCpuShare = 0, p50 = 0, p99 = 0, failed = 0;
        CCalderApp::Hooks hooks;
        hooks.onDeviceSelectShown = [](CDeviceSelectDialog& dialog) {
            dialog.Model().UserClick(IDC_RADIO_KV560);
            static_cast<QPushButton*>(dialog.View().ControlWidget(IDOK))->click();
        };
        hooks.onMainWindowShown = [&](CCalderApp& app) {
            const int index = app.Sheet()->Tabs()->currentIndex();
            auto* view = app.Sheet()->PageView(index);
            platform::Window& page = view->Model();
            if (!statusBar) {
                app.Sheet()->statusBar()->hide();
                app.Shell().Page(index)->State().record.SetObserver(nullptr);
                QObject::disconnect(view, &platform::qt::DevicePageView::Repainted, nullptr, nullptr);
            }
            page.UserEdit(IDC_STEUP_VALUE, "500");
            static_cast<QPushButton*>(view->ControlWidget(IDC_GETIMAGE))->click();
            // Let the loop get going, then measure a stretch of it.
            RunEventsFor(std::chrono::milliseconds(300));
            const long firstFrame = LastIteration(page.Get(IDC_OUTPUT).text);
            const std::size_t logStart = page.Get(IDC_OUTPUT).text.size();
            const double cpuStart = ThreadCpuSeconds();
            const auto start = Clock::now();
            {
                EventProbe probe(view);
                RunEventsFor(kRunTime);
                probe.Stop();
                QApplication::processEvents();
                p50 = probe.Percentile(0.50);
                p99 = probe.Percentile(0.99);
            }
            const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
            const double cpu = ThreadCpuSeconds() - cpuStart;
            const std::string& log = page.Get(IDC_OUTPUT).text;
            const long frames = LastIteration(log) - firstFrame;
            // Frames whose capture failed count as frames too, but should not happen here.
            failed = double(std::count_if(log.begin() + std::ptrdiff_t(std::min(logStart, log.size())), log.end(),
                                          [](char c) { return c == '!'; })) / 3.0;
            windowFps = double(frames) / seconds;
            guiMsPerFrame = frames > 0 ? cpu * 1000.0 / double(frames) : 0;
            guiCpuShare = cpu / seconds;
            static_cast<QPushButton*>(view->ControlWidget(IDC_ABORT))->click();
            RunEventsFor(std::chrono::milliseconds(200));
            static_cast<QPushButton*>(view->ControlWidget(IDCANCEL))->click();
        };
        CCalderApp app(*bound.library, hooks);
        app.InitInstance();
        state.counters["window_fps"] = windowFps;
        state.counters["failed_captures"] = failed;
        // Bare captures before and after the window's run, so a machine whose
        // load changes meanwhile weighs on both sides alike.
        state.counters["bare_fps"] = (bare + BareCapturesPerSecond(*bound.library)) / 2;
        state.counters["gui_ms_per_frame"] = guiMsPerFrame;
        state.counters["gui_cpu_ms_per_s"] = guiCpuShare * 1000.0;
        state.counters["event_delay_p50_ms"] = p50;
        state.counters["event_delay_p99_ms"] = p99;
    }
}
BENCHMARK(BM_CaptureLoopInTheWindow)->Arg(0)->Arg(1)->Arg(0)->Arg(1)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
