// Failure codes as every sensor module reports them (the reasons are named in
// the module interface header).
#pragma once

#include <cstdint>

#include "sensor_module_abi.h"

namespace halvard::fprint {

// The system's "access denied": the reader is there, but the user may not
// open it (device permissions). The interface header has no name for it yet.
inline constexpr int32_t kAccessDenied = 5;

inline int32_t Fail(int32_t reason) { return halvard_failure_code(reason); }

}  // namespace halvard::fprint
