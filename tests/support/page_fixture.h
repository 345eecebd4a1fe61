// A device page on the headless platform with the scripted fake library:
// tests press buttons by id and read the log, control states, boxes and files.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "pages/base_page.h"
#include "sdk/sensor_library.h"
#include "tests/support/fake_sensor_library.h"
#include "tests/support/headless_platform.h"

namespace testing_support {

// Runs the test in a fresh temporary working directory (the template file and
// saved bitmaps live in the current directory).
class ScopedWorkingDirectory {
public:
    ScopedWorkingDirectory();
    ~ScopedWorkingDirectory();
    const std::filesystem::path& Path() const { return dir_; }

private:
    std::filesystem::path previous_;
    std::filesystem::path dir_;
};

class PageFixture {
public:
    explicit PageFixture(pages::PageKind kind);
    ~PageFixture();

    // Creates the window and runs the set-up and the first activation.
    void Open();
    void Click(int id);
    void Type(int id, std::string_view text);  // the engineer types a whole new text
    std::string Log() const;
    std::string Text(int id) const;
    bool Enabled(int id) const;
    // Pumps the GUI thread until the page's capture or enrollment loop has ended.
    bool WaitForLoop(std::chrono::milliseconds timeout = std::chrono::seconds(20));
    bool PumpUntil(const std::function<bool()>& done,
                   std::chrono::milliseconds timeout = std::chrono::seconds(20));

    FakeSensorLibrary fake;
    HeadlessDispatcher dispatcher;
    RecordingMessageBoxes boxes;
    RecordingPointer pointer;
    std::unique_ptr<sdk::SensorLibrary> library;
    std::unique_ptr<pages::PageServices> services;
    std::unique_ptr<pages::CBasePage> page;
    int endLoopResult = 0;
    ScopedWorkingDirectory cwd;
};

}  // namespace testing_support
