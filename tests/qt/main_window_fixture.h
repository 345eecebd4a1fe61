// What the Qt tests of the main window and its dialogs share: the main window
// over the scripted library with the KV560 page shown, and running the GUI
// thread's events until a condition holds.
#pragma once

#include <QApplication>
#include <QTabWidget>

#include <chrono>
#include <functional>
#include <memory>
#include <thread>

#include "app/qt/base_dialog.h"
#include "tests/support/fake_sensor_library.h"
#include "tests/support/page_fixture.h"

namespace qt_test {

// Runs the GUI thread's events until `done` holds or the time is up; whether it holds.
inline bool PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
    const auto until = std::chrono::steady_clock::now() + timeout;
    while (!done() && std::chrono::steady_clock::now() < until) {
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return done();
}

// The main window over the scripted library, the KV560 page shown.
struct MainWindow {
    testing_support::ScopedWorkingDirectory cwd;
    testing_support::FakeSensorLibrary fake;
    sdk::SensorLibrary library{fake.Module()};
    testing_support::HeadlessDispatcher dispatcher;
    testing_support::RecordingMessageBoxes boxes;
    testing_support::RecordingPointer pointer;
    app::Shell shell{library, dispatcher, boxes, pointer, "Halvard"};
    std::unique_ptr<CBaseDialog> sheet;

    MainWindow() {
        shell.OpenPages(1);
        sheet = std::make_unique<CBaseDialog>(shell, dispatcher, boxes);
        sheet->Tabs()->setCurrentIndex(1);
        shell.Activate(1);
    }
    ~MainWindow() {
        dispatcher.Shutdown();
        shell.Page(1)->StopWorkers();
    }
};

}  // namespace qt_test
