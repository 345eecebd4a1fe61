// Halvard: a desktop test tool for USB fingerprint sensors.
#include <QApplication>
#include <QWidget>
#include <algorithm>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "app/calder_app.h"
#include "app/display_check.h"
#include "app/sensor_module.h"
#include "platform/qt/qt_message_boxes.h"
#include "platform/qt/termination_signals.h"
#include "resources/dialog_template.h"
#include "resources/resource_ids.h"

int main(int argc, char* argv[]) {
    if (const auto hint = app::MissingDisplayHint([](const char* name) { return std::getenv(name); })) {
        std::fputs(hint->c_str(), stderr);
        return 1;
    }
    // A write past the process's file-size limit then fails with an error the
    // page reports in its log, instead of the signal ending the process.
    std::signal(SIGXFSZ, SIG_IGN);
    QApplication application(argc, argv);
    // Log texts are formatted with a decimal point whatever the desktop's
    // language ("10.0 cm/s"); the application object took the locale from the environment.
    std::setlocale(LC_NUMERIC, "C");
    QApplication::setApplicationName(QStringLiteral("Halvard"));
    QApplication::setApplicationVersion(QStringLiteral("1.1"));
    // Lets the desktop match the window to its entry (task bar icon, grouping).
    QGuiApplication::setDesktopFileName(QStringLiteral("org.halvard.Halvard"));

    // The sensor module is found beside the executable (or on the system library path).
    const std::filesystem::path executableDir = QCoreApplication::applicationDirPath().toStdString();
    const sdk::LoadedModule module = sdk::LoadedModule::Find(executableDir);
    const app::BoundSensorLibrary bound = app::BindSensorLibrary(module);
    if (!bound.library) {
        std::fprintf(stderr, "halvard: %s\n", bound.problem.c_str());
        platform::qt::QtMessageBoxes().ShowWarning(res::LoadString(IDS_APP_TITLE), bound.problem);
        return 1;
    }

    // A session ending or Ctrl+C closes the windows as the engineer would.
    const platform::qt::TerminationSignals terminationSignals([] {
        const QWidgetList windows = QApplication::topLevelWidgets();
        const bool anyShown = std::any_of(windows.begin(), windows.end(), [](QWidget* w) { return w->isVisible(); });
        QApplication::closeAllWindows();
        return anyShown;
    });
    CCalderApp app(*bound.library);
    return app.InitInstance();
}
