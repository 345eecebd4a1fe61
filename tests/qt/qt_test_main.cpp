// One QApplication for every Qt test of the process.
#include <QApplication>
#include <QThreadPool>
#include <gtest/gtest.h>

#include "platform/qt/accessibility.h"

// Thread sanitizer builds: Qt is not built with it, so it cannot see how Qt
// hands fill work from the GUI thread to the raster engine's pool thread, nor
// how it retires that thread. Suppressed by Qt Gui and by the few Qt
// functions of that hand-over only; every frame of this program stays checked.
extern "C" const char* __tsan_default_suppressions() {
    return "race:libQt6Gui.so.6\n"
           "race:QRunnable::create\n"
           "race:QThreadPoolPrivate::enqueueTask\n"
           "race:QWaitCondition::~QWaitCondition\n";
}

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    QApplication application(argc, argv);
    platform::qt::InstallAccessibility();
    // Qt's raster engine may split large fills over the global thread pool;
    // one pool thread keeps that hand-over simple.
    QThreadPool::globalInstance()->setMaxThreadCount(1);
    return RUN_ALL_TESTS();
}
