#include "pages/base_page.h"

#include <chrono>
#include <thread>

#include "pages/page_setup.h"
#include "imaging/image_display.h"
#include "pages/control_states.h"
#include "pages/reason_line.h"
#include "resources/resource_ids.h"

namespace pages {

namespace {
constexpr char kLogHeading[] = "Sorrel Technology Inc.\r\n";
}

CBasePage::CBasePage(PageKind kind, PageServices& services, CommandTable commands)
    : traits_(TraitsOf(kind)),
      services_(services),
      rules_(traits_.convention, services.library),
      commands_(std::move(commands)) {}

CBasePage::~CBasePage() {
    // Page release: the buffers, the probe copy and the image display go; the
    // page's own threads were stopped by the application before (StopWorkers).
    ReleaseBuffers();
    state_.attunement.probeCopy.reset();
    state_.attunement.probeCopySize = 0;
    imaging::ReleaseImageDisplay();
}

platform::Window& CBasePage::CreatePageWindow() {
    if (!window_) {
        window_ = std::make_unique<platform::Window>(res::LoadDialog(traits_.dialogId), services_.dispatcher,
                                                     services_.boxes);
        window_->SetMessageBoxCaption(services_.appTitle);
        window_->SetCommandHandler([this](int id, platform::Notification code) { OnCommand(id, code); });
    }
    return *window_;
}

platform::Window& CBasePage::Wnd() { return CreatePageWindow(); }

bool CBasePage::OnInitDialog() {
    CreatePageWindow();
    if (setUp_) return true;
    setUp_ = true;
    PageSetUp(*this);
    return true;
}

bool CBasePage::OnSetActive() {
    PageActivate(*this);
    return true;
}

void CBasePage::OnDestroy() {
    if (!window_) return;
    PageTeardown(*this);
}

void CBasePage::OnOK() {
    if (services_.endLoop) services_.endLoop(1);
}

void CBasePage::OnCancel() {
    if (services_.endLoop) services_.endLoop(2);
}

void CBasePage::AppendLog(std::string_view text) { Wnd().ReplaceSel(IDC_OUTPUT, text); }

void CBasePage::AppendLine(std::string_view text) {
    std::string line(text);
    line += "\r\n";
    AppendLog(line);
}

void CBasePage::AppendFailure(std::string_view failureLine, std::string_view moduleText) {
    const std::string reason = ReasonLine(moduleText);
    if (reason.empty()) {
        AppendLog(failureLine);
        return;
    }
    std::string text(failureLine);
    // A failure line without line end still gets the reason on a line of its own.
    if (!text.ends_with('\n')) text += "\r\n";
    text += reason;
    AppendLog(text);
}

void CBasePage::MessageBox(std::string_view text) { Wnd().MessageBox(text); }

void CBasePage::InvalidateAndUpdate() {
    Wnd().Invalidate(true);
    Wnd().UpdateWindow();
}

void CBasePage::PostLog(std::string text) {
    services_.dispatcher.Enqueue([this, text = std::move(text)] { AppendLog(text); });
}

void CBasePage::PostInvalidateAndUpdate() {
    services_.dispatcher.Enqueue([this] { InvalidateAndUpdate(); });
}

void CBasePage::OnClear() {
    Wnd().SetDlgItemText(IDC_OUTPUT, " ");
    state_.record.Reset();
    AppendLog(kLogHeading);
    imaging::ClearImageDisplay();
    InvalidateAndUpdate();
}

void CBasePage::OnExit() {
    ReleaseBuffers();
    imaging::ReleaseImageDisplay();
    OnCancel();
}

void CBasePage::ReleaseBuffers() { state_.store.Release(); }

void CBasePage::UpdateControlStates(int operationId, int starting, int success) {
    for (const auto& change : ControlStateChanges(operationId, starting, success))
        Wnd().EnableWindow(change.id, change.enable);
}

bool CBasePage::StopWorkers(std::chrono::milliseconds patience) {
    if (navigationRegistered_.exchange(false)) {
        // The navigation callbacks carry this page as their context: the
        // library must not call them once the page is gone.
        Sdk().NavigationSetCallback(nullptr, nullptr);
        Sdk().NavigationSetTouchCallback(nullptr, nullptr);
        Sdk().NavigationStop();
    }
    blinkRun_.store(0);
    // A loop may be between two captures when the abort comes, and a sensor
    // does not remember an abort before a capture starts: abort until it ends.
    const auto deadline = std::chrono::steady_clock::now() + patience;
    while (loopWorker_.Running() && std::chrono::steady_clock::now() < deadline) {
        Sdk().SensorAbort();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // Joining a thread stuck in a library call would hang the application.
    while (!(loopWorker_.Idle() && blinkWorker_.Idle()) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (!(loopWorker_.Idle() && blinkWorker_.Idle())) return false;
    loopWorker_.Join();
    blinkWorker_.Join();
    return true;
}

void CBasePage::OnCommand(int id, platform::Notification code) { commands_.Dispatch(*this, id, code); }

}  // namespace pages
