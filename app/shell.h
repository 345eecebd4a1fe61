// The application shell as a model without a window system: the three device
// pages, set-up on a page's first activation, the close box, the end of the
// main loop and the shutdown order with its time limit. The Qt main window
// (app/qt/base_dialog.h) is a thin view of it; tests drive it directly.
#pragma once

#include <array>
#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "pages/base_page.h"

namespace app {

// What the shell needs from the window that shows it.
class ShellView {
public:
    virtual ~ShellView() = default;
    // A page is activated for the first time: show its window (its set-up follows).
    virtual void ShowPageWindow(int index, platform::Window& window) = 0;
    // The page is about to go: drop what shows its window.
    virtual void RemovePageWindow(int index) = 0;
    // The main loop is to end with result.
    virtual void EndLoop(int result) = 0;
};

class Shell {
public:
    static constexpr int kPageCount = 3;  // 0 HT420, 1 KV560, 2 Attunement
    static constexpr std::chrono::milliseconds kStopPatience{3000};

    // What happens when a page thread is stuck in a library call at shutdown.
    using StuckHandler = std::function<void()>;
    // Says so on stderr and ends the process at once: waiting would hang the
    // closed window, and files are always closed between button presses.
    static void EndProcessNow();

    Shell(const sdk::SensorLibrary& library, platform::Dispatcher& dispatcher, platform::MessageBoxPresenter& boxes,
          platform::PointerInjector& pointer, std::string appTitle, StuckHandler onStuck = EndProcessNow,
          std::chrono::milliseconds stopPatience = kStopPatience);
    ~Shell();  // shuts down
    Shell(const Shell&) = delete;
    Shell& operator=(const Shell&) = delete;

    // Creates the three pages, none of them set up yet; initialPage is clamped
    // to them (-1 counts as 0) and becomes the current page.
    void OpenPages(int initialPage);
    bool PagesOpen() const { return pages_[0] != nullptr; }
    void SetView(ShellView* view) { view_ = view; }

    pages::CBasePage* Page(int index) const;  // nullptr outside 0 .. 2 or before OpenPages
    int CurrentPage() const { return current_; }
    // True once the page was activated (its window shown and its set-up run).
    bool PageShown(int index) const;

    // The page becomes the current one. On its first activation its window is
    // shown and the page set up; every activation runs the page's OnSetActive.
    void Activate(int index);
    // The window's close box: every shown page runs its Cancel action; the
    // first of them ends the loop. The loop ends with 2 in any case.
    void Close();
    // Ends the main loop with result; only the first call counts.
    void EndLoop(int result);
    bool Ended() const { return ended_; }
    int Result() const { return result_; }

    // The stop order: the dispatcher shuts down (workers blocked in a send
    // return), every page stops its workers within the patience, then the
    // pages go in reverse order, each after its window's view. When a worker
    // is stuck in a library call the pages cannot go: the stuck handler runs
    // and the pages stay. Returns whether the pages went. Runs once.
    bool ShutDown();

private:
    platform::Dispatcher& dispatcher_;
    pages::PageServices services_;
    StuckHandler onStuck_;
    std::chrono::milliseconds stopPatience_;
    ShellView* view_ = nullptr;
    std::array<std::unique_ptr<pages::CBasePage>, kPageCount> pages_;
    std::array<bool, kPageCount> shown_{};
    int current_ = 0;
    bool ended_ = false;
    int result_ = 0;
    bool shutDown_ = false;
};

}  // namespace app
