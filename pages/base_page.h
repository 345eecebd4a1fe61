// CBasePage: what the three device pages share. The pages differ only in
// their traits (page_traits.h); every feature is written once against this
// class.
#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "pages/command_table.h"
#include "pages/page_state.h"
#include "pages/page_traits.h"
#include "pages/page_worker.h"
#include "platform/pointer.h"
#include "platform/window.h"
#include "sdk/result_rules.h"
#include "sdk/sensor_library.h"

namespace pages {

// What the application hands to every page.
struct PageServices {
    const sdk::SensorLibrary& library;
    platform::Dispatcher& dispatcher;
    platform::MessageBoxPresenter& boxes;
    platform::PointerInjector& pointer;
    std::string appTitle;                  // message box caption
    std::function<void(int result)> endLoop;  // ends the main window's loop
};

class CBasePage {
public:
    // commands: the page's whole command table (its own operations and every feature's).
    CBasePage(PageKind kind, PageServices& services, CommandTable commands);
    virtual ~CBasePage();  // page release
    CBasePage(const CBasePage&) = delete;
    CBasePage& operator=(const CBasePage&) = delete;

    const PageTraits& Traits() const { return traits_; }
    const PageIds& Ids() const { return traits_.ids; }

    // Life of the page's window.
    bool HasWindow() const { return window_ != nullptr; }
    platform::Window& CreatePageWindow();  // the controls, before the set-up
    bool OnInitDialog();                   // page set-up (once)
    bool OnSetActive();                    // every activation
    void OnDestroy();                      // the window goes while the page stays
    void OnOK();                           // ends the main loop with 1
    void OnCancel();                       // ends the main loop with 2
    platform::Window& Wnd();

    // Services.
    const sdk::SensorLibrary& Sdk() const { return services_.library; }
    const sdk::ResultRules& Rules() const { return rules_; }
    platform::PointerInjector& Pointer() { return services_.pointer; }
    platform::Dispatcher& GetDispatcher() { return services_.dispatcher; }

    // The output log and messages (any thread).
    void AppendLog(std::string_view text);
    void AppendLine(std::string_view text);  // text and "\r\n" as one insertion
    // A failure line exactly as the log takes it (with or without its line
    // end) and, when the module gave a text for the failure, the line
    // "  reader: <text>" right after it, in one insertion so that no other
    // message lands between them. Read moduleText on the thread that made the
    // failing call, right after it (ResultRules::Judge and sdk::CallByte do).
    void AppendFailure(std::string_view failureLine, std::string_view moduleText);
    void MessageBox(std::string_view text);
    void InvalidateAndUpdate();  // erase the page and repaint it at once
    // AppendLog and InvalidateAndUpdate without waiting for the GUI thread:
    // carried out there in order behind what the calling thread sent before,
    // for a loop that must not wait on the window between two captures.
    void PostLog(std::string text);
    void PostInvalidateAndUpdate();

    // Page operations.
    void OnClear();
    void OnExit();
    void UpdateControlStates(int operationId, int starting, int success);

    // Page state and worker threads.
    PageState& State() { return state_; }
    PageWorker& LoopWorker() { return loopWorker_; }  // the capture and enrollment loops
    PageWorker& BlinkWorker() { return blinkWorker_; }
    std::atomic<int>& BlinkRunFlag() { return blinkRun_; }

    // Stops what the page runs in the background (pending capture, blinking,
    // navigation it started) and waits for its threads, at most `patience`.
    // Call after the dispatcher was shut down. False when a thread is still
    // inside a library call that did not return in time.
    bool StopWorkers(std::chrono::milliseconds patience = std::chrono::seconds(3));
    // Navigation callbacks that carry this page as their context are registered.
    void MarkNavigationRegistered() { navigationRegistered_.store(true); }

    // Routes a notification of the page's window to its handler.
    void OnCommand(int id, platform::Notification code);

private:
    void ReleaseBuffers();  // the feature buffer and the template copy

    const PageTraits& traits_;
    PageServices& services_;
    sdk::ResultRules rules_;
    CommandTable commands_;
    std::unique_ptr<platform::Window> window_;
    bool setUp_ = false;
    PageState state_;
    std::atomic<int> blinkRun_{0};  // before the workers: it outlives their threads
    std::atomic<bool> navigationRegistered_{false};
    PageWorker loopWorker_;
    PageWorker blinkWorker_;
};

}  // namespace pages

namespace HT420_namespace {
class CHT420Dlg : public pages::CBasePage {
public:
    CHT420Dlg(pages::PageServices& services, pages::CommandTable commands)
        : CBasePage(pages::PageKind::HT420, services, std::move(commands)) {}
};
}  // namespace HT420_namespace

namespace KV560_namespace {
class CKV560Dlg : public pages::CBasePage {
public:
    CKV560Dlg(pages::PageServices& services, pages::CommandTable commands)
        : CBasePage(pages::PageKind::KV560, services, std::move(commands)) {}
};
}  // namespace KV560_namespace

namespace KV560L_namespace {
class CKV560LDlg : public pages::CBasePage {
public:
    CKV560LDlg(pages::PageServices& services, pages::CommandTable commands)
        : CBasePage(pages::PageKind::Attunement, services, std::move(commands)) {}
};
}  // namespace KV560L_namespace
