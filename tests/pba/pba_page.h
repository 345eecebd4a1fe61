// A set-up device page on the scripted fake library, for PBA command tests:
// byte calls are scripted by entry point name (the others succeed), and Run
// presses one button on an empty log and returns what that command logged.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "resources/resource_ids.h"
#include "tests/support/page_fixture.h"

namespace pba_test {

using Args = std::vector<intptr_t>;
using ByteScript = std::function<uint8_t(const Args&)>;

template <typename T> T* Arg(const Args& args, std::size_t index) { return reinterpret_cast<T*>(args.at(index)); }

inline std::string Repeat(const std::string& text, int times) {
    std::string all;
    for (int i = 0; i < times; ++i) all += text;
    return all;
}

inline constexpr char kAppTitle[] = "Corvane Fingerprint Sensor USB Device UnitTest Tool";

class PbaPage {
    // Declared before the fixture: the fake calls the scripts until it is gone.
    std::map<std::string, ByteScript> scripts_;

public:
    explicit PbaPage(pages::PageKind kind) : f(kind) {
        f.fake.byteCall = [this](const std::string& name, const Args& args) -> uint8_t {
            const auto it = scripts_.find(name);
            return it == scripts_.end() ? 1 : it->second(args);
        };
        f.Open();
    }

    // Scripts one byte-result entry point; the others return 1.
    void Script(const std::string& name, ByteScript script) { scripts_[name] = std::move(script); }

    // Presses a button on an empty log, with no calls or boxes recorded yet.
    std::string Run(int id) {
        f.page->Wnd().SetDlgItemText(IDC_OUTPUT, "");
        f.boxes.boxes.clear();
        f.fake.ClearCalls();
        f.Click(id);
        return f.Log();
    }

    std::vector<std::string> PbaCalls() const { return f.fake.CallsNamed("Pba"); }
    std::vector<std::string> Translations() const { return f.fake.CallsNamed("QRVHT330SetMode(999, 801"); }
    void Enable(int id, bool on = true) { f.page->Wnd().EnableWindow(id, on); }

    testing_support::PageFixture f;
};

}  // namespace pba_test
