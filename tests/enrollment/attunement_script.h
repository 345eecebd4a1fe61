// Scripted Attunement learning functions for page tests. The library hands
// them out as plain C function pointers, so their behaviour lives in statics.
#pragma once

#include <cstdint>
#include <vector>

#include "tests/support/fake_sensor_library.h"

namespace enrollment_test {

struct AttunementScript {
    static inline std::int32_t estimateResult = 0;
    static inline std::int32_t advice = 1;
    static inline std::int32_t learnResult = 0;
    static inline const char* learnText = "";  // the module's words for a failed learning
    static inline std::int32_t learnedLength = 500;
    static inline std::uint8_t learnedByte = 0x5C;  // what learning writes into the probe

    static inline int estimateCalls = 0;
    static inline int learnCalls = 0;
    static inline std::int32_t scoreSeen = 0;
    static inline std::vector<std::uint8_t> storedSeen;  // the work buffer's first 500 bytes
    static inline std::vector<std::uint8_t> probeSeen;

    static void Reset();
    // Puts both functions into the entry table the page asks for at set-up;
    // other control codes keep the fake's answers. Call before Open().
    static void Install(testing_support::FakeSensorLibrary& fake);

    static std::int32_t Estimate(std::int32_t score, void* buffer, std::uint32_t* state, std::int32_t* aux,
                                 std::int32_t* advice);
    static std::int32_t Learn(std::uint8_t* work2048, std::uint8_t* probe500, std::int32_t* learnedLength);
};

}  // namespace enrollment_test
