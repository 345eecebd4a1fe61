#include "app/qt/calder_app.h"


#include <QTimer>

#include "resources/dialog_template.h"
#include "resources/resource_ids.h"

CCalderApp::CCalderApp(const sdk::SensorLibrary& library, Hooks hooks)
    : hooks_(std::move(hooks)),
      shell_(library, dispatcher_, boxes_, pointer_, std::string(res::LoadString(IDS_APP_TITLE))) {}

CCalderApp::~CCalderApp() { ShutDown(); }

int CCalderApp::InitInstance() {
    CDeviceSelectDialog select(dispatcher_, boxes_);
    if (select.DoModal(hooks_.onDeviceSelectShown) != IDOK) return 0;  // no window, no sensor call
    RunMainWindow(select.Choice());
    ShutDown();
    return 0;
}

void CCalderApp::RunMainWindow(int choice) {
    shell_.OpenPages(choice);
    sheet_ = std::make_unique<CBaseDialog>(shell_, dispatcher_, boxes_);
    mainWindowShown_ = true;
    if (hooks_.onMainWindowShown) QTimer::singleShot(0, sheet_.get(), [this] { hooks_.onMainWindowShown(*this); });
    loopResult_ = sheet_->RunModalLoop();
}

void CCalderApp::ShutDown() {
    // The shell stops the pages and releases them, each after its view; a
    // stuck library call ends the process there.
    shell_.ShutDown();
    sheet_.reset();
}
