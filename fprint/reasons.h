// The reasons this module reports, in the result conventions every sensor
// module shares (a failing integer call returns FailureCode(reason); a failing
// byte-result call returns FailureByte(reason) and leaves the code as the
// thread's last error).
#pragma once

#include <cstdint>

#include "result_codes.h"

namespace halvard::fprint {

using sim::FailureByte;
using sim::FailureCode;
using sim::Reason;
using sim::TranslateForHt420;

// The system's "access denied": the reader exists but the user may not open it.
inline constexpr int32_t kAccessDenied = 5;

}  // namespace halvard::fprint
