/*
 * Scripted learning functions for the Attunement page. Install hooks the fake library's mode call
 * so that control code 0 fills the page's entry table with Learn and Estimate; other codes go to
 * the earlier hook, or get nullopt when there is none. Both functions take their answers from the
 * statics and record what they were given. Install begins with Reset, so each test starts from the
 * defaults and zeroed counters.
 */
#include "tests/enrollment/attunement_script.h"

#include <algorithm>

namespace enrollment_test {

void AttunementScript::Reset() {
    estimateResult = 0;
    advice = 1;
    learnResult = 0;
    learnText = "";
    learnedLength = 500;
    learnedByte = 0x5C;
    estimateCalls = 0;
    learnCalls = 0;
    scoreSeen = 0;
    storedSeen.clear();
    probeSeen.clear();
}

void AttunementScript::Install(testing_support::FakeSensorLibrary& fake) {
    Reset();
    auto previous = fake.setMode;
    fake.setMode = [previous](std::int32_t code, void* p1, void* p2) -> std::optional<std::int32_t> {
        // Code 0 asks for the table; only slots 1, 3 and 4 are written, and the others keep what
        // the page put there.
        if (code == 0) {
            auto* table = static_cast<std::uintptr_t*>(p2);
            table[1] = 1;
            table[3] = reinterpret_cast<std::uintptr_t>(&Learn);
            table[4] = reinterpret_cast<std::uintptr_t>(&Estimate);
            return 0;
        }
        // Any other code goes to the hook installed before, so answers set earlier stay in force.
        return previous ? previous(code, p1, p2) : std::nullopt;
    };
}

std::int32_t AttunementScript::Estimate(std::int32_t score, void*, std::uint32_t* state, std::int32_t* aux,
                                        std::int32_t* adviceOut) {
    ++estimateCalls;
    scoreSeen = score;
    *state += 1;
    *aux = 123;  // ignored by the page
    *adviceOut = advice;
    return estimateResult;
}

std::int32_t AttunementScript::Learn(std::uint8_t* work2048, std::uint8_t* probe500, std::int32_t* length) {
    ++learnCalls;
    // Takes a copy of the stored template before the buffer is overwritten below.
    storedSeen.assign(work2048, work2048 + 500);
    probeSeen.assign(probe500, probe500 + 500);
    std::fill(probe500, probe500 + 500, learnedByte);
    // Fills all 2048 bytes, so if the page wrote the work buffer back, the file would show 0xAA
    // instead of learnedByte.
    std::fill(work2048, work2048 + 2048, 0xAA);  // scratch: must not reach the file
    *length = learnedLength;
    if (learnResult < 0) testing_support::FakeSensorLibrary::SetLastErrorText(learnText);
    return learnResult;
}

}  // namespace enrollment_test
