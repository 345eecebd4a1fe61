// Capture scripts for the loop tests: numbered captures whose features carry
// their number, scripted failures and verdicts, and captures that wait for
// Abort like a sensor waiting for a finger. Scripts run on the loop's worker
// thread, so everything they share with the test is atomic or set before the
// loop starts.
#pragma once

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "tests/support/page_fixture.h"

namespace loop_testing {

// Any failure: low 14 bits 3003, so KV560 shows 0x80000BBB(-3003) and HT420 -3003.
inline const int32_t kCaptureFailure = static_cast<int32_t>(0x80000000u | 3003u);

struct CaptureScript {
    std::atomic<int> count{0};            // captures so far
    std::atomic<int> blockFrom{INT_MAX};  // captures from this one on wait for Abort, then fail
    std::atomic<bool> waiting{false};     // a capture is waiting for Abort now
    std::atomic<int32_t> featureLength{100};
    std::map<int, int32_t> failures;  // capture number -> result (set before the loop starts)
    std::vector<int32_t> verdicts;    // verdict of capture n at [n - 1]; 0 beyond (set before)
};

// Installs the scripts: capture n succeeds with the default image and features
// whose first bytes are n, unless it is scripted to fail or to wait for Abort.
inline std::shared_ptr<CaptureScript> InstallCaptureScript(testing_support::PageFixture& f) {
    auto script = std::make_shared<CaptureScript>();
    auto& fake = f.fake;
    fake.captureImage = [script, &fake](uint8_t*, uint8_t*, uint8_t* features, int32_t* length, int32_t) -> int32_t {
        const int n = ++script->count;
        if (auto it = script->failures.find(n); it != script->failures.end()) return it->second;
        if (n >= script->blockFrom) {
            const int target = fake.AbortCount() + 1;
            script->waiting = true;
            fake.WaitForAbort(target);
            script->waiting = false;
            return kCaptureFailure;
        }
        fake.DefaultCapture(features, length);
        std::fill_n(features, 500, static_cast<uint8_t>(n));
        *length = script->featureLength;
        return 0;
    };
    fake.setMode = [script](int32_t code, void* p1, void*) -> std::optional<int32_t> {
        if (code != 897) return std::nullopt;
        const auto n = static_cast<std::size_t>(script->count.load());
        *static_cast<int32_t*>(p1) = n >= 1 && n <= script->verdicts.size() ? script->verdicts[n - 1] : 0;
        return 0;
    };
    return script;
}

// Template results in order (0 once they run out); records the first byte of
// each slot per build, e.g. "1,3,4".
struct TemplateScript {
    std::vector<int32_t> results;
    std::atomic<int> calls{0};
    std::vector<std::string> builds;  // read after the loop ended
    std::vector<std::array<uint8_t, 512>> lastSlots{3};
    int32_t builtLength = 400;
};

inline std::shared_ptr<TemplateScript> InstallTemplateScript(testing_support::PageFixture& f,
                                                            std::vector<int32_t> results) {
    auto script = std::make_shared<TemplateScript>();
    script->results = std::move(results);
    f.fake.createEnrollTemplate = [script](uint8_t* const* slots, uint8_t* features, int32_t* length) -> int32_t {
        const auto call = static_cast<std::size_t>(script->calls++);
        script->builds.push_back(std::to_string(slots[0][0]) + "," + std::to_string(slots[1][0]) + "," +
                                 std::to_string(slots[2][0]));
        for (std::size_t i = 0; i < 3; ++i) std::copy_n(slots[i], 512, script->lastSlots[i].begin());
        const int32_t result = call < script->results.size() ? script->results[call] : 0;
        std::fill_n(features, 400, uint8_t{0xE7});
        *length = script->builtLength;
        return result;
    };
    return script;
}

// A failure whose low 14 bits carry reason.
inline int32_t FailureWithReason(int32_t reason) { return static_cast<int32_t>(0x80000000u | uint32_t(reason)); }

}  // namespace loop_testing
