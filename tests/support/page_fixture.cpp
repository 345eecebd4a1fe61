/*
 * Builds a page over the scripted fake library and the headless platform, and runs each test in
 * its own temporary working directory. The fixture's helpers pass clicks and edits to the page
 * window and read control text and states. Waits pump the headless dispatcher on the test thread.
 */
#include "tests/support/page_fixture.h"

#include <atomic>
#include <random>

#include "app/page_commands.h"

namespace testing_support {

ScopedWorkingDirectory::ScopedWorkingDirectory() : previous_(std::filesystem::current_path()) {
    // The random number and a process-wide counter keep the directories of concurrent or
    // successive fixtures apart.
    static std::atomic<int> counter{0};
    std::random_device rd;
    dir_ = std::filesystem::temp_directory_path() /
           ("halvard-test-" + std::to_string(rd()) + "-" + std::to_string(counter++));
    std::filesystem::create_directories(dir_);
    std::filesystem::current_path(dir_);
}

ScopedWorkingDirectory::~ScopedWorkingDirectory() {
    // The error_code overloads keep the destructor from throwing if restoring or removing fails.
    std::error_code ec;
    std::filesystem::current_path(previous_, ec);
    std::filesystem::remove_all(dir_, ec);
}

PageFixture::PageFixture(pages::PageKind kind) {
    library = std::make_unique<sdk::SensorLibrary>(fake.Module());
    // The end-loop callback stores its result so tests can read endLoopResult.
    services = std::make_unique<pages::PageServices>(pages::PageServices{
        *library, dispatcher, boxes, pointer, "Corvane Fingerprint Sensor USB Device UnitTest Tool",
        [this](int result) { endLoopResult = result; }});
    page = app::MakePage(kind, *services);
}

PageFixture::~PageFixture() {
    dispatcher.Shutdown();
    if (page) page->StopWorkers();
    page.reset();
}

void PageFixture::Open() {
    page->CreatePageWindow();
    page->OnInitDialog();
    page->OnSetActive();
}

void PageFixture::Click(int id) { page->Wnd().UserClick(id); }

void PageFixture::Type(int id, std::string_view text) { page->Wnd().UserEdit(id, text); }

// The log is the text of control 1006.
std::string PageFixture::Log() const { return page->Wnd().Get(1006).text; }

std::string PageFixture::Text(int id) const { return page->Wnd().Get(id).text; }

bool PageFixture::Enabled(int id) const { return page->Wnd().Get(id).enabled; }

bool PageFixture::WaitForLoop(std::chrono::milliseconds timeout) {
    return dispatcher.PumpUntil([this] { return page->LoopWorker().Idle(); }, timeout);
}

bool PageFixture::PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
    return dispatcher.PumpUntil(done, timeout);
}

}  // namespace testing_support
