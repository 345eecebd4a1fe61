// The output log at endurance scale: what one capture-loop line costs to
// append to a log of 1 thousand against one of 10 million characters (model
// and view, drawing included), and the memory the whole log takes per
// character of text at 10 million.
//
// Runs on the offscreen platform unless QT_QPA_PLATFORM says otherwise.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <QApplication>
#include <memory>
#include <string>

#include "platform/qt/dialog_view.h"
#include "platform/qt/qt_dispatcher.h"
#include "platform/qt/qt_message_boxes.h"
#include "platform/window.h"
#include "resources/dialog_template.h"
#include "resources/resource_ids.h"

namespace {

constexpr char kLine[] = "OK, 1100 frames/s, 44.0 cm/s,  iter= 123456\r\n";
constexpr char kVerdict[] = "Normal state\r\n";

// A KV560 page's window shown with its widgets; the GUI thread is this thread.
struct LogRig {
    platform::qt::QtDispatcher dispatcher;
    platform::qt::QtMessageBoxes boxes;
    platform::Window window{res::LoadDialog(IDD_KV560_PAGE), dispatcher, boxes};
    std::unique_ptr<platform::qt::DialogView> view;

    LogRig() {
        window.LimitText(IDC_OUTPUT, 0);
        view = std::make_unique<platform::qt::DialogView>(window);
        view->show();
        QApplication::processEvents();
    }
    ~LogRig() { view.reset(); }
    std::size_t Size() const { return window.Get(IDC_OUTPUT).text.size(); }
    // Appends capture-loop lines as the loop does, letting the event loop run
    // every 32 lines so the view's coalesced drawing is paid for too.
    void FillTo(std::size_t size) {
        for (int n = 0; Size() < size; ++n) {
            window.ReplaceSel(IDC_OUTPUT, kLine);
            window.ReplaceSel(IDC_OUTPUT, kVerdict);
            if (n % 32 == 0) QApplication::processEvents();
        }
    }
};

// Bytes handed out by malloc: small blocks plus the large ones it maps apart.
std::size_t HeapInUse() {
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

void BM_LogAppend(benchmark::State& state) {
    const auto size = std::size_t(state.range(0));
    LogRig rig;
    rig.FillTo(size);
    int n = 0;
    for (auto _ : state) {
        rig.window.ReplaceSel(IDC_OUTPUT, kLine);
        if (++n % 32 != 0) continue;
        QApplication::processEvents();
        // The log stays near its size: at most twice it (plus some lines).
        if (rig.Size() > 2 * size + 4096) {
            state.PauseTiming();
            rig.window.SetDlgItemText(IDC_OUTPUT, "");
            rig.FillTo(size);
            state.ResumeTiming();
        }
    }
    state.counters["log_chars"] = double(rig.Size());
}
BENCHMARK(BM_LogAppend)->Arg(1000)->Arg(10'000'000)->Unit(benchmark::kMicrosecond);

// The heap the window's log holds per character of text: the model's text
// (with its spare capacity) plus whatever the view keeps.
void BM_LogMemoryPerCharacter(benchmark::State& state) {
    for (auto _ : state) {
        LogRig rig;
        QApplication::processEvents();
        const std::size_t before = HeapInUse();
        rig.FillTo(10'000'000);
        QApplication::processEvents();
        const std::size_t after = HeapInUse();
        state.counters["bytes_per_char"] = double(after - before) / double(rig.Size());
        state.counters["log_chars"] = double(rig.Size());
    }
}
BENCHMARK(BM_LogMemoryPerCharacter)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
