// A walk through the application with the simulated sensor, saving a PNG of
// every window on the way: start-up dialog, each page, a capture in progress,
// the Collect Impressions dialog during a collection, the Evaluate window over
// a set (when one is given), the About box. Run it on a display (e.g. under
// xvfb-run) to look at the result by eye; it is a tool, not a test.
//
//   screenshot_tour <output dir> [<folder of impressions to evaluate>]
#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QEventLoop>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <dlfcn.h>

#include <cstdio>
#include <string>

#include "app/qt/about_dialog.h"
#include "app/qt/calder_app.h"
#include "app/qt/collect_dialog.h"
#include "app/qt/evaluate_dialog.h"
#include "app/sensor_module.h"
#include "resources/resource_ids.h"

namespace {

void Wait(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

void Press(platform::qt::DialogView* view, int id) {
    if (auto* button = qobject_cast<QPushButton*>(view->ControlWidget(id))) button->click();
}

// A control command to the simulated sensor the application loaded.
void SimCommand(const char* line) {
    const std::string module = (QCoreApplication::applicationDirPath() + "/libhalvard-sensor-sim.so").toStdString();
    void* handle = dlopen(module.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (handle == nullptr) return;
    using Command = int32_t (*)(const char*, char*, size_t);
    if (auto command = reinterpret_cast<Command>(dlsym(handle, "halvard_sim_command"))) {
        char reply[256];
        command(line, reply, sizeof reply);
    }
    dlclose(handle);
}

}  // namespace

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    const QString outDir = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("screenshots");
    const QString evaluateFolder = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();
    QDir().mkpath(outDir);
    auto save = [&](QWidget* w, const char* name) {
        const QString file = outDir + QLatin1Char('/') + QLatin1String(name) + QStringLiteral(".png");
        std::printf("%s: %s\n", qPrintable(file), w->grab().save(file) ? "saved" : "FAILED");
    };

    const auto module = sdk::LoadedModule::Find(QCoreApplication::applicationDirPath().toStdString());
    const auto bound = app::BindSensorLibrary(module);
    if (!bound.library) {
        std::fprintf(stderr, "%s\n", bound.problem.c_str());
        return 1;
    }

    CCalderApp::Hooks hooks;
    hooks.onDeviceSelectShown = [&](CDeviceSelectDialog& dialog) {
        Wait(300);
        save(&dialog, "start_dialog");
        dialog.Model().UserClick(IDC_RADIO_KV560);
        Press(&dialog.View(), IDOK);
    };
    hooks.onMainWindowShown = [&](CCalderApp& app) {
        CBaseDialog& sheet = *app.Sheet();
        Wait(500);
        save(&sheet, "kv560_page");
        auto* kv560 = sheet.PageView(1);
        Press(kv560, IDC_GETIMAGE);
        Wait(2500);
        save(&sheet, "kv560_capturing");
        Press(kv560, IDC_ABORT);
        Wait(500);
        Press(kv560, IDC_IDENTIFY);
        Wait(300);
        save(&sheet, "kv560_identify");
        QTemporaryDir collection;
        QTimer::singleShot(300, [&] {
            auto* dialog = qobject_cast<CollectImpressionsDialog*>(QApplication::activeModalWidget());
            if (dialog == nullptr) return;
            dialog->findChild<QLineEdit*>()->setText(collection.path() + "/reader-a");
            SimCommand("verdict 0 0 0 5");  // the fourth swipe is poor: the gate refuses it
            dialog->Start();
            Wait(1850);  // three captures and the poor one, at the simulator's placement time
            save(dialog, "collect_impressions");
            dialog->reject();
        });
        sheet.CollectImpressions();
        if (!evaluateFolder.isEmpty()) {
            QTimer::singleShot(300, [&] {
                auto* dialog = qobject_cast<EvaluateDialog*>(QApplication::activeModalWidget());
                if (dialog == nullptr) return;
                dialog->Run();
                while (dialog->Running()) Wait(100);
                Wait(300);
                save(dialog, "evaluate_figures");
                auto* tabs = dialog->findChild<QTabWidget*>();
                tabs->setCurrentIndex(2);  // the DET curve
                Wait(300);
                save(dialog, "evaluate_det");
                dialog->reject();
            });
            sheet.Evaluate(evaluateFolder);
        }
        for (int index : {0, 2}) {
            sheet.Tabs()->setCurrentIndex(index);
            Wait(500);
            save(&sheet, index == 0 ? "ht420_page" : "attunement_page");
        }
        QTimer::singleShot(500, [&] {
            if (auto* about = qobject_cast<CAboutDlg*>(QApplication::activeModalWidget())) {
                save(about, "about_box");
                Press(&about->View(), IDOK);
            }
        });
        sheet.ShowAbout();
        Press(sheet.PageView(sheet.Tabs()->currentIndex()), IDCANCEL);
    };
    CCalderApp app(*bound.library, hooks);
    return app.InitInstance();
}
