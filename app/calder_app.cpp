#include "app/calder_app.h"

#include <cstdio>
#include <cstdlib>

#include <QTimer>

#include "app/page_commands.h"
#include "resources/dialog_template.h"
#include "resources/resource_ids.h"

CCalderApp::CCalderApp(const sdk::SensorLibrary& library, Hooks hooks)
    : hooks_(std::move(hooks)),
      services_{library, dispatcher_, boxes_, pointer_, std::string(res::LoadString(IDS_APP_TITLE)),
                [this](int result) {
                    if (sheet_) sheet_->EndLoop(result);
                }} {}

CCalderApp::~CCalderApp() { ShutDown(); }

pages::CBasePage* CCalderApp::Page(int index) const {
    return index >= 0 && index < int(pages_.size()) ? pages_[std::size_t(index)].get() : nullptr;
}

int CCalderApp::InitInstance() {
    CDeviceSelectDialog select(dispatcher_, boxes_);
    if (select.DoModal(hooks_.onDeviceSelectShown) != IDOK) return 0;  // no window, no sensor call
    RunMainWindow(select.Choice());
    ShutDown();
    return 0;
}

void CCalderApp::RunMainWindow(int choice) {
    pages_[0] = app::MakePage(pages::PageKind::HT420, services_);
    pages_[1] = app::MakePage(pages::PageKind::KV560, services_);
    pages_[2] = app::MakePage(pages::PageKind::Attunement, services_);
    sheet_ = std::make_unique<CBaseDialog>(std::vector<pages::CBasePage*>{pages_[0].get(), pages_[1].get(),
                                                                          pages_[2].get()},
                                           std::max(choice, 0), dispatcher_, boxes_);
    mainWindowShown_ = true;
    if (hooks_.onMainWindowShown) QTimer::singleShot(0, sheet_.get(), [this] { hooks_.onMainWindowShown(*this); });
    loopResult_ = sheet_->RunModalLoop();
}

void CCalderApp::ShutDown() {
    // Workers blocked in a synchronous send return first, then they are stopped
    // and joined; then the pages go in reverse order, each taking its window.
    dispatcher_.Shutdown();
    bool stopped = true;
    for (auto& page : pages_)
        if (page) stopped = page->StopWorkers() && stopped;
    if (!stopped) {
        // A worker is stuck inside a sensor library call that ignores the
        // abort: the pages cannot go while it uses them, and waiting would
        // hang the closed window. Files are always closed between button
        // presses, so ending here loses nothing.
        std::fputs("halvard: a sensor library call did not return; ending without waiting for it\n", stderr);
        std::fflush(nullptr);
        std::_Exit(0);
    }
    for (int index = int(pages_.size()) - 1; index >= 0; --index) {
        if (!pages_[std::size_t(index)]) continue;
        if (sheet_) sheet_->DestroyPageView(index);
        pages_[std::size_t(index)].reset();
    }
    sheet_.reset();
}
