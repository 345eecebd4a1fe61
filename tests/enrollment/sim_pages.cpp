/*
 * Drives the real device pages against a simulated sensor module that is loaded at run time, so a
 * test acts the way a user would. Each call fetches or builds the page, acts on its window and,
 * for a click, pumps the headless dispatcher until the page's loop worker is idle. The constructor
 * loads the module and wraps its descriptor in one SensorLibrary that every page shares. It also
 * resets the simulator through functions looked up by name. The destructor stops the dispatcher
 * and every page worker before the pages are freed, then drops the extra module reference.
 */
#include "tests/enrollment/sim_pages.h"

#include <dlfcn.h>

#include <cstdlib>
#include <stdexcept>

#include "app/page_commands.h"

namespace enrollment_test {

namespace {
// The kind's numeric value indexes pages_ directly, and that array has three slots.
std::size_t Slot(pages::PageKind kind) { return static_cast<std::size_t>(kind); }
}  // namespace

// If the module does not load, this returns early and leaves library_, services_ and handle_ null.
// Loaded() then reports false and LoadError() gives the reason. Calling SetFinger or PushVerdict
// in that state throws, because Control has no handle.
SimPages::SimPages(const std::string& modulePath) {
    ::setenv("HALVARD_SIM_CONTROL", "0", 1);  // no control socket for tests
    module_ = sdk::LoadedModule::Open(modulePath);
    if (!module_.Loaded()) return;
    // Already loaded: this only hands out a second reference for dlsym.
    handle_ = ::dlopen(modulePath.c_str(), RTLD_NOW | RTLD_NOLOAD);
    library_ = std::make_unique<sdk::SensorLibrary>(module_.Descriptor());
    services_ = std::make_unique<pages::PageServices>(pages::PageServices{
        *library_, dispatcher, boxes, pointer_, "Corvane Fingerprint Sensor USB Device UnitTest Tool", [](int) {}});
    // These calls come only after handle_ is set. Control throws std::runtime_error if the module
    // does not export the name.
    Control<void (*)()>("halvard_sim_reset")();
    Control<void (*)(int32_t)>("halvard_sim_set_placement_ms")(0);
}

// Dispatcher shutdown and the worker stops run before any page is destroyed, so no pumped task or
// worker is left to touch a freed page. dlclose runs last and releases only the RTLD_NOLOAD
// reference; module_ keeps its own.
SimPages::~SimPages() {
    dispatcher.Shutdown();
    for (auto& page : pages_)
        if (page) page->StopWorkers();
    for (auto& page : pages_) page.reset();
    if (handle_ != nullptr) ::dlclose(handle_);
}

// The handle from the second dlopen is used, so this fails the same way for a module that never
// loaded and for a missing symbol.
template <typename Fn> Fn SimPages::Control(const char* name) {
    void* symbol = handle_ != nullptr ? ::dlsym(handle_, name) : nullptr;
    if (symbol == nullptr) throw std::runtime_error(std::string("the simulator has no ") + name);
    return reinterpret_cast<Fn>(symbol);
}

// Pages are created lazily, once per kind. OnSetActive runs only when the kind differs from the
// last one used, so repeated calls on one page do not activate it again. active_ starts empty,
// which makes the first call always activate.
pages::CBasePage& SimPages::Page(pages::PageKind kind) {
    auto& page = pages_[Slot(kind)];
    if (!page) {
        page = app::MakePage(kind, *services_);
        page->CreatePageWindow();
        page->OnInitDialog();
    }
    if (active_ != kind) {  // switching tabs activates the page
        active_ = kind;
        page->OnSetActive();
    }
    return *page;
}

bool SimPages::Click(pages::PageKind kind, int id) {
    auto& page = Page(kind);
    page.Wnd().UserClick(id);
    // Returns false if the loop worker is still busy after 30 seconds. A click that starts no loop
    // returns as soon as the worker reports idle.
    return dispatcher.PumpUntil([&] { return page.LoopWorker().Idle(); }, std::chrono::seconds(30));
}

void SimPages::Type(pages::PageKind kind, int id, std::string_view text) { Page(kind).Wnd().UserEdit(id, text); }

std::string SimPages::Text(pages::PageKind kind, int id) { return Page(kind).Wnd().Get(id).text; }

bool SimPages::Enabled(pages::PageKind kind, int id) { return Page(kind).Wnd().Get(id).enabled; }

void SimPages::SetFinger(int finger) { Control<void (*)(int32_t)>("halvard_sim_set_finger")(finger); }

}  // namespace enrollment_test

namespace enrollment_test {
void SimPages::PushVerdict(int verdict) { Control<void (*)(int32_t)>("halvard_sim_push_verdict")(verdict); }
}  // namespace enrollment_test
