// A device page over the simulated sensor module, loaded by path and bound by
// ordinal as the application does it, for end-to-end runs of the buttons.
// The test target defines HALVARD_SIM_MODULE_PATH.
#pragma once

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>

#include "app/page_commands.h"
#include "pages/base_page.h"
#include "resources/resource_ids.h"
#include "sdk/module_loader.h"
#include "sdk/sensor_library.h"
#include "tests/support/headless_platform.h"
#include "tests/support/page_fixture.h"

namespace sim_e2e {

inline const sdk::LoadedModule& SimModule() {
    static const sdk::LoadedModule module = sdk::LoadedModule::Open(HALVARD_SIM_MODULE_PATH);
    return module;
}

// One of the simulator's in-process control functions.
template <typename Fn> Fn SimControl(const char* name) {
    void* handle = dlopen(HALVARD_SIM_MODULE_PATH, RTLD_NOW | RTLD_NOLOAD);
    void* symbol = handle ? dlsym(handle, name) : nullptr;
    if (handle) dlclose(handle);  // drops only the reference taken here
    if (symbol == nullptr) throw std::runtime_error(std::string("the simulator has no ") + name);
    return reinterpret_cast<Fn>(symbol);
}

inline void ResetSimulator() { SimControl<void (*)()>("halvard_sim_reset")(); }

class SimPage {
public:
    explicit SimPage(pages::PageKind kind) {
        if (!SimModule().Loaded()) throw std::runtime_error("simulator not loaded: " + SimModule().Error());
        ResetSimulator();
        library = std::make_unique<sdk::SensorLibrary>(SimModule().Descriptor());
        services = std::make_unique<pages::PageServices>(pages::PageServices{
            *library, dispatcher, boxes, pointer, "Corvane Fingerprint Sensor USB Device UnitTest Tool", [](int) {}});
        page = app::MakePage(kind, *services);
        page->CreatePageWindow();
        page->OnInitDialog();
        page->OnSetActive();
    }
    ~SimPage() {
        dispatcher.Shutdown();
        page->StopWorkers();
        page.reset();
    }
    SimPage(const SimPage&) = delete;
    SimPage& operator=(const SimPage&) = delete;

    platform::Window& Wnd() { return page->Wnd(); }
    std::string Log() { return Wnd().Get(IDC_OUTPUT).text; }
    // Presses a button on an emptied log and returns what it wrote.
    std::string Run(int id) {
        Wnd().SetDlgItemText(IDC_OUTPUT, "");
        boxes.boxes.clear();
        Wnd().UserClick(id);
        return Log();
    }
    void SetFingerId(unsigned id) { Wnd().UserEdit(IDC_FINGERID, std::to_string(id)); }
    bool PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
        return dispatcher.PumpUntil(done, timeout);
    }

    testing_support::HeadlessDispatcher dispatcher;
    testing_support::RecordingMessageBoxes boxes;
    testing_support::RecordingPointer pointer;
    std::unique_ptr<sdk::SensorLibrary> library;
    std::unique_ptr<pages::PageServices> services;
    std::unique_ptr<pages::CBasePage> page;
    testing_support::ScopedWorkingDirectory cwd;
};

}  // namespace sim_e2e
