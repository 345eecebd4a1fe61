// The capture loop in the real window, with the simulated sensor capturing at
// once (placement 0) and Steup_Value 500 on the KV560 page, against the bare
// simulated captures per second measured in the same run.
//
// Counters: frames per second in the window and bare, and their ratio; the
// CPU time per frame of the loop's thread against a bare capture's, and of
// the checks' thread; the GUI thread's CPU time per frame and per second, and
// how long per second it waited, ready to run, for a processor; how late the GUI thread
// answers other events while the loop runs (a queued call every 5 ms from
// another thread: p50 and p99 delay).
//
// Arguments: the status bar following the page (1) or not (0: hidden and cut
// off from the page's record), so what the status bar costs the loop shows
// against a baseline of the same run; and the seconds the loop runs. The long
// run also gives the lowest and highest ratio over its 10-second stretches
// (flat over the run?), the heap and resident size it leaves per character
// of log text, the session record's bounded holding counted apart, and how
// fast the resident size grows per character over the second half of the
// run, once the record is full.
//
// Runs on the offscreen platform unless QT_QPA_PLATFORM says otherwise.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <unistd.h>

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
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <mutex>
#include <thread>
#include <vector>

#include "app/qt/calder_app.h"
#include "app/sensor_module.h"
#include "capture/capture_session.h"
#include "report/session_record.h"
#include "resources/resource_ids.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kBareTime = std::chrono::seconds(2);
constexpr auto kStretch = std::chrono::seconds(10);

// Bytes handed out by malloc: small blocks plus the large ones it maps apart.
std::size_t HeapInUse() {
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

// The CPU time of this process's thread named `name` (0 when there is none).
double ThreadCpuSecondsNamed(const std::string& name) {
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        std::ifstream comm(task.path() / "comm");
        std::string threadName;
        std::getline(comm, threadName);
        if (threadName != name) continue;
        std::ifstream stat(task.path() / "stat");
        std::string line;
        std::getline(stat, line);
        // After the name in brackets: state, then 10 fields, then utime and stime.
        std::istringstream fields(line.substr(line.rfind(')') + 2));
        std::string field;
        double utime = 0, stime = 0;
        for (int i = 0; i < 11; ++i) fields >> field;
        fields >> utime >> stime;
        return (utime + stime) / double(sysconf(_SC_CLK_TCK));
    }
    return 0;
}

// How long the calling thread has waited, ready to run, for a processor
// (the kernel's scheduler statistics): on a busy machine most of the GUI
// thread's late answers are spent there.
double RunQueueWaitSeconds() {
    std::ifstream schedstat("/proc/thread-self/schedstat");
    double running = 0, waiting = 0;
    schedstat >> running >> waiting;
    return waiting * 1e-9;
}

// The process's resident size in bytes.
double ResidentBytes() {
    std::ifstream statm("/proc/self/statm");
    double pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * double(sysconf(_SC_PAGESIZE));
}

double ThreadCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// Bare captures per second: CaptureImage alone, as fast as it returns; and
// the CPU time of one.
struct Bare {
    double perSecond = 0, cpuMsPerCapture = 0;
};
Bare BareCaptures(const sdk::SensorLibrary& library) {
    std::vector<std::uint8_t> work1(capture::kWorkBufferSize1), work2(capture::kWorkBufferSize2);
    std::vector<std::uint8_t> image(capture::kCaptureHeaderSize + 1024 * 1024);
    std::array<std::uint8_t, 2048> features{};
    int32_t length = 0, zero = 0;
    library.SensorOpen();
    library.QRVHT330SetMode(sdk::mode::kImage, &zero, image.data());
    library.CaptureImage(work1.data(), work2.data(), features.data(), &length, 5000);  // builds the finger once
    const auto start = Clock::now();
    const double cpuStart = ThreadCpuSeconds();
    int frames = 0;
    while (Clock::now() - start < kBareTime) {
        library.CaptureImage(work1.data(), work2.data(), features.data(), &length, 5000);
        ++frames;
    }
    return {frames / std::chrono::duration<double>(Clock::now() - start).count(), (ThreadCpuSeconds() - cpuStart) * 1000.0 / frames};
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

// The frames the log reports over a stretch of the run, as frames per second.
struct Stretches {
    long lastFrame = 0;
    Clock::time_point lastTime;
    std::vector<double> framesPerSecond;

    void Take(long frame) {
        const auto now = Clock::now();
        framesPerSecond.push_back(double(frame - lastFrame) / std::chrono::duration<double>(now - lastTime).count());
        lastFrame = frame;
        lastTime = now;
    }
};

void BM_CaptureLoopInTheWindow(benchmark::State& state) {
    const bool statusBar = state.range(0) != 0;
    const auto runTime = std::chrono::seconds(state.range(1));
    setenv("HALVARD_SIM_PLACEMENT_MS", "0", 1);
    setenv("HALVARD_SIM_CONTROL", "off", 1);
    const sdk::LoadedModule module = sdk::LoadedModule::Open(HALVARD_SIM_MODULE_PATH);
    const app::BoundSensorLibrary bound = app::BindSensorLibrary(module);
    if (!bound.library) return state.SkipWithError(bound.problem.c_str());
    for (auto _ : state) {
        const Bare bareBefore = BareCaptures(*bound.library);
        double windowFps = 0, guiMsPerFrame = 0, guiCpuShare = 0, p50 = 0, p99 = 0, failed = 0;
        double bytesPerChar = 0, residentPerChar = 0, residentGrowthPerChar = 0, recordMB = 0, logChars = 0;
        double loopMsPerFrame = 0, checksMsPerFrame = 0, guiWaitShare = 0, notChecked = 0;
        Stretches stretches;
        CCalderApp::Hooks hooks;
        hooks.onDeviceSelectShown = [](CDeviceSelectDialog& dialog) {
            dialog.Model().UserClick(IDC_RADIO_KV560);
            static_cast<QPushButton*>(dialog.View().ControlWidget(IDOK))->click();
        };
        hooks.onMainWindowShown = [&](CCalderApp& app) {
            const int index = app.Sheet()->Tabs()->currentIndex();
            auto* view = app.Sheet()->PageView(index);
            platform::Window& page = view->Model();
            report::SessionRecord& record = app.Shell().Page(index)->State().record;
            if (!statusBar) {
                app.Sheet()->statusBar()->hide();
                record.SetObserver(nullptr);
                QObject::disconnect(view, &platform::qt::DevicePageView::Repainted, nullptr, nullptr);
            }
            QApplication::processEvents();
            const std::size_t heapBefore = HeapInUse();
            const double residentBefore = ResidentBytes();
            double residentHalfway = 0;
            std::size_t logHalfway = 0;
            page.UserEdit(IDC_STEUP_VALUE, "500");
            static_cast<QPushButton*>(view->ControlWidget(IDC_GETIMAGE))->click();
            // Let the loop get going, then measure a stretch of it.
            RunEventsFor(std::chrono::milliseconds(300));
            const long firstFrame = LastIteration(page.Get(IDC_OUTPUT).text);
            const std::size_t logStart = page.Get(IDC_OUTPUT).text.size();
            const double cpuStart = ThreadCpuSeconds();
            const double waitStart = RunQueueWaitSeconds();
            const double loopStart = ThreadCpuSecondsNamed("capture loop"), checksStart = ThreadCpuSecondsNamed("image checks");
            const auto start = Clock::now();
            stretches = {firstFrame, start, {}};
            {
                EventProbe probe(view);
                // A long run in stretches of kStretch; a short one in one piece.
                const long pieces = std::max<long>(1, long(runTime / kStretch));
                for (long piece = 0; piece < pieces; ++piece) {
                    RunEventsFor(std::chrono::duration_cast<std::chrono::milliseconds>(runTime / pieces));
                    stretches.Take(LastIteration(page.Get(IDC_OUTPUT).text));
                    if (piece == pieces / 2 - 1) {
                        // Halfway the session record is full: from here on only the log grows.
                        residentHalfway = ResidentBytes();
                        logHalfway = page.Get(IDC_OUTPUT).text.size();
                    }
                }
                probe.Stop();
                QApplication::processEvents();
                p50 = probe.Percentile(0.50);
                p99 = probe.Percentile(0.99);
            }
            const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
            const double cpu = ThreadCpuSeconds() - cpuStart;
            guiWaitShare = (RunQueueWaitSeconds() - waitStart) / std::chrono::duration<double>(Clock::now() - start).count();
            const double loopCpu = ThreadCpuSecondsNamed("capture loop") - loopStart;
            const double checksCpu = ThreadCpuSecondsNamed("image checks") - checksStart;
            const std::string& log = page.Get(IDC_OUTPUT).text;
            const long frames = LastIteration(log) - firstFrame;
            // Frames whose capture failed count as frames too, but should not happen here.
            failed = double(std::count_if(log.begin() + std::ptrdiff_t(std::min(logStart, log.size())), log.end(),
                                          [](char c) { return c == '!'; })) / 3.0;
            windowFps = double(frames) / seconds;
            guiMsPerFrame = frames > 0 ? cpu * 1000.0 / double(frames) : 0;
            guiCpuShare = cpu / seconds;
            loopMsPerFrame = frames > 0 ? loopCpu * 1000.0 / double(frames) : 0;
            checksMsPerFrame = frames > 0 ? checksCpu * 1000.0 / double(frames) : 0;
            static_cast<QPushButton*>(view->ControlWidget(IDC_ABORT))->click();
            RunEventsFor(std::chrono::milliseconds(200));
            // What the window holds per character of its log, the session
            // record aside: it is bounded, whatever the log's length.
            const report::CaptureTotals totals = record.Snapshot().totals;  // every capture recorded
            notChecked = totals.captures > 0 ? double(totals.unchecked) / double(totals.captures) : 0;
            const std::size_t heapAfter = HeapInUse();
            const double residentAfter = ResidentBytes();
            if (logHalfway > 0)
                residentGrowthPerChar = (residentAfter - residentHalfway) / double(page.Get(IDC_OUTPUT).text.size() - logHalfway);
            record.Reset();
            const std::size_t heapWithoutRecord = HeapInUse();
            logChars = double(page.Get(IDC_OUTPUT).text.size());
            recordMB = (double(heapAfter) - double(heapWithoutRecord)) / 1e6;
            bytesPerChar = (double(heapWithoutRecord) - double(heapBefore)) / logChars;
            residentPerChar = (residentAfter - residentBefore - recordMB * 1e6) / logChars;
            static_cast<QPushButton*>(view->ControlWidget(IDCANCEL))->click();
        };
        CCalderApp app(*bound.library, hooks);
        app.InitInstance();
        // Bare captures before and after the window's run, so a machine whose
        // load changes meanwhile weighs on both sides alike.
        const Bare bareAfter = BareCaptures(*bound.library);
        const double bareFps = (bareBefore.perSecond + bareAfter.perSecond) / 2;
        const double bareCpuMs = (bareBefore.cpuMsPerCapture + bareAfter.cpuMsPerCapture) / 2;
        state.counters["window_fps"] = windowFps;
        state.counters["failed_captures"] = failed;
        state.counters["bare_fps"] = bareFps;
        state.counters["window_per_bare"] = bareFps > 0 ? windowFps / bareFps : 0;
        state.counters["gui_ms_per_frame"] = guiMsPerFrame;
        // CPU time per frame on the loop's own thread against one bare capture:
        // what the loop adds to the capture, whatever the machine's load.
        state.counters["bare_cpu_ms_per_capture"] = bareCpuMs;
        state.counters["loop_thread_ms_per_frame"] = loopMsPerFrame;
        state.counters["checks_thread_ms_per_frame"] = checksMsPerFrame;
        state.counters["images_not_checked_share"] = notChecked;
        state.counters["gui_cpu_ms_per_s"] = guiCpuShare * 1000.0;
        state.counters["event_delay_p50_ms"] = p50;
        state.counters["event_delay_p99_ms"] = p99;
        state.counters["gui_ready_waiting_ms_per_s"] = guiWaitShare * 1000.0;
        if (stretches.framesPerSecond.size() > 1 && bareFps > 0) {
            const auto [lowest, highest] = std::minmax_element(stretches.framesPerSecond.begin(), stretches.framesPerSecond.end());
            state.counters["stretch_min_per_bare"] = *lowest / bareFps;
            state.counters["stretch_max_per_bare"] = *highest / bareFps;
        }
        state.counters["log_chars"] = logChars;
        state.counters["heap_bytes_per_log_char"] = bytesPerChar;
        state.counters["resident_bytes_per_log_char"] = residentPerChar;
        if (residentGrowthPerChar > 0) state.counters["resident_growth_per_log_char_second_half"] = residentGrowthPerChar;
        state.counters["record_MB"] = recordMB;
    }
}
BENCHMARK(BM_CaptureLoopInTheWindow)
    ->Args({0, 4})->Args({1, 4})->Args({0, 4})->Args({1, 4})->Args({0, 4})->Args({1, 4})->Args({1, 60})
    ->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
