// What libfprint's matcher answers, whether it runs in this process or in a
// worker process: prints travel as the bytes fp_print_serialize writes, so
// they can cross a process boundary and be handed back later.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace halvard::eval {

// A print as libfprint serializes it; empty for none.
using PrintBytes = std::vector<uint8_t>;

// libfprint's bozorth3 threshold for image devices (a fixed score in the
// library; reported, not read from it).
inline constexpr int kBozorthThreshold = 40;

// libfprint's model of a device's heat (its temperature: cold, warm, hot).
enum class DeviceHeat : uint8_t { Cold = 0, Warm = 1, Hot = 2 };

// What became of one image given to an enrollment.
struct ImageRead {
    bool read = false;  // libfprint looked at it
    PrintBytes print;   // the print of that one image (one copy); empty when libfprint refused it
};

struct LibfprintEnrollment {
    PrintBytes print;                // set when every stage was completed: one copy per stage
    std::vector<ImageRead> images;   // one per image given, in order; those after the last read are unread
    int refusedImages = 0;           // images libfprint asked to retry (no usable minutiae)
    std::string failure;             // why there is no print
};

// The outcome of one verify or identify attempt.
struct LibfprintDecision {
    bool read = false;     // libfprint made a decision (it could read the probe)
    bool matched = false;  // verify: the print matched
    int matchIndex = -1;   // identify: the first gallery print that matched, -1 for none
    std::string failure;   // when not read: libfprint's words
    // bozorth3's scores, one per stored copy compared, in libfprint's order
    // (it stops at the first that reaches its threshold; empty when its log
    // does not reach this process).
    std::vector<int> scores;
};

}  // namespace halvard::eval
