// Failure codes as every sensor module reports them (the reasons are named in
// the module interface header).
#pragma once

#include <cstdint>

#include "sensor_module_abi.h"

namespace halvard::fprint {

inline int32_t Fail(int32_t reason) { return halvard_failure_code(reason); }

}  // namespace halvard::fprint
