// The application: the start-up dialog, then the shell (app/shell.h) with its
// Qt main window, and the shell's ordered shutdown. This class supplies the Qt
// platform (dispatcher, message boxes, pointer) and the windows.
#pragma once

#include <QPointer>
#include <functional>
#include <memory>

#include "app/qt/base_dialog.h"
#include "app/qt/device_select_dialog.h"
#include "app/shell.h"
#include "platform/qt/qt_dispatcher.h"
#include "platform/qt/qt_message_boxes.h"
#include "platform/qt/x11_pointer_injector.h"

class CCalderApp {
public:
    // Points where tests (and screenshots) take over; each runs once its window is up.
    struct Hooks {
        std::function<void(CDeviceSelectDialog&)> onDeviceSelectShown;
        std::function<void(CCalderApp&)> onMainWindowShown;
    };

    explicit CCalderApp(const sdk::SensorLibrary& library, Hooks hooks = {});
    ~CCalderApp();
    CCalderApp(const CCalderApp&) = delete;
    CCalderApp& operator=(const CCalderApp&) = delete;

    // Start-up to shutdown: the process's exit status (0 also after Cancel).
    int InitInstance();

    // While the main window runs.
    CBaseDialog* Sheet() const { return sheet_.get(); }
    pages::CBasePage* Page(int index) const { return shell_.Page(index); }  // 0 HT420, 1 KV560, 2 Attunement
    app::Shell& Shell() { return shell_; }
    platform::Dispatcher& Dispatcher() { return dispatcher_; }
    platform::MessageBoxPresenter& Boxes() { return boxes_; }

    // What the run did, for tests.
    bool MainWindowShown() const { return mainWindowShown_; }
    int LoopResult() const { return loopResult_; }

private:
    void RunMainWindow(int choice);
    void ShutDown();

    Hooks hooks_;
    platform::qt::QtDispatcher dispatcher_;
    platform::qt::QtMessageBoxes boxes_;
    platform::qt::X11PointerInjector pointer_;
    app::Shell shell_;
    std::unique_ptr<CBaseDialog> sheet_;  // goes before the shell
    bool mainWindowShown_ = false;
    int loopResult_ = 0;
};
