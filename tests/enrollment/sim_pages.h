// The three device pages over the simulated sensor module, loaded from the
// build like the application loads it, for end-to-end scenarios.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "pages/base_page.h"
#include "sdk/module_loader.h"
#include "sdk/sensor_library.h"
#include "tests/support/headless_platform.h"
#include "tests/support/page_fixture.h"

namespace enrollment_test {

class SimPages {
public:
    explicit SimPages(const std::string& modulePath);
    ~SimPages();

    bool Loaded() const { return library_ != nullptr; }
    const std::string& LoadError() const { return module_.Error(); }

    // The page of that kind, set up and activated on first use.
    pages::CBasePage& Page(pages::PageKind kind);
    // Presses a button and, if it started a loop, pumps until the loop ended.
    bool Click(pages::PageKind kind, int id);
    void Type(pages::PageKind kind, int id, std::string_view text);
    std::string Text(pages::PageKind kind, int id);
    bool Enabled(pages::PageKind kind, int id);

    // The simulator's in-process controls, looked up in the loaded module.
    void SetFinger(int finger);
    void PushVerdict(int verdict);  // the swipe verdict of the next capture

    testing_support::HeadlessDispatcher dispatcher;
    testing_support::RecordingMessageBoxes boxes;

private:
    template <typename Fn> Fn Control(const char* name);

    testing_support::ScopedWorkingDirectory cwd_;
    sdk::LoadedModule module_;
    std::unique_ptr<sdk::SensorLibrary> library_;
    testing_support::RecordingPointer pointer_;
    std::unique_ptr<pages::PageServices> services_;
    std::unique_ptr<pages::CBasePage> pages_[3];
    void* handle_ = nullptr;
    std::optional<pages::PageKind> active_;
};

}  // namespace enrollment_test
