// Halvard: a desktop test tool for USB fingerprint sensors.
#include <QApplication>
#include <QWidget>
#include <algorithm>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string_view>
#include <vector>

#include "app/qt/calder_app.h"
#include "app/command_line.h"
#include "app/device_report.h"
#include "app/display_check.h"
#include "app/sensor_module.h"
#include "platform/memory_policy.h"
#include "platform/qt/qt_message_boxes.h"
#include "platform/qt/accessibility.h"
#include "platform/qt/termination_signals.h"
#include "resources/dialog_template.h"
#include "resources/resource_ids.h"

int main(int argc, char* argv[]) {
    platform::ReturnGrownBuffersToTheSystem();
    // The command line first: --help, --version and --list-devices need no display.
    const std::vector<std::string_view> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    const app::ParsedCommandLine parsed = app::ParseCommandLine(args);
    if (!parsed.line) {
        std::fputs(app::UsageErrorText(parsed.error).c_str(), stderr);
        return app::kExitUsage;
    }
    switch (parsed.line->action) {
    case app::CommandAction::Help: std::fputs(app::HelpText().c_str(), stdout); return 0;
    case app::CommandAction::Version: std::fputs(app::VersionText().c_str(), stdout); return 0;
    case app::CommandAction::ListDevices:
    case app::CommandAction::Run: break;
    }
    const app::ModuleChoiceResult choice = app::ChooseModule(parsed.line->sensorModule, std::getenv(app::kSensorModuleVariable));
    const std::filesystem::path executableDir = app::ExecutableDirectory();

    if (parsed.line->action == app::CommandAction::ListDevices) {
        if (!choice.choice) {
            std::fprintf(stderr, "halvard: %s\n", choice.problem.c_str());
            return app::kExitFailure;
        }
        const app::DeviceReport report = app::ListDevicesCommand(*choice.choice, executableDir);
        std::fputs(report.out.c_str(), stdout);
        std::fputs(report.err.c_str(), stderr);
        return report.exitCode;
    }

    if (const auto hint = app::MissingDisplayHint([](const char* name) { return std::getenv(name); })) {
        std::fputs(hint->c_str(), stderr);
        return app::kExitFailure;
    }
    // A write past the process's file-size limit then fails with an error the
    // page reports in its log, instead of the signal ending the process.
    std::signal(SIGXFSZ, SIG_IGN);
    // Qt's own event dispatcher, not GLib's: a sensor module may drive GLib's
    // default main context from its own thread (libfprint does), and two loops
    // on one context block each other.
    setenv("QT_NO_GLIB", "1", 1);
    QApplication application(argc, argv);
    // Log texts are formatted with a decimal point whatever the desktop's
    // language ("10.0 cm/s"); the application object took the locale from the environment.
    std::setlocale(LC_NUMERIC, "C");
    QApplication::setApplicationName(QStringLiteral("Halvard"));
    QApplication::setApplicationVersion(QStringLiteral(HALVARD_VERSION));
    platform::qt::InstallAccessibility();
    // Lets the desktop match the window to its entry (task bar icon, grouping).
    QGuiApplication::setDesktopFileName(QStringLiteral("org.halvard.Halvard"));

    auto refuse = [](const std::string& problem) {
        std::fprintf(stderr, "halvard: %s\n", problem.c_str());
        platform::qt::QtMessageBoxes().ShowWarning(res::LoadString(IDS_APP_TITLE), problem);
        return app::kExitFailure;
    };
    if (!choice.choice) return refuse(choice.problem);
    // A module name is found beside the executable, in ../lib/halvard, or on
    // the system library path; a path is loaded as it is.
    const sdk::LoadedModule module = app::LoadChosenModule(*choice.choice, executableDir);
    const app::BoundSensorLibrary bound = app::BindSensorLibrary(module);
    if (!bound.library) return refuse(bound.problem);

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
