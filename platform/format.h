// printf-style formatting into a fresh string: every message gets its own
// buffer, so threads formatting at the same time never share one.
#pragma once

#include <string>

namespace platform {

std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace platform
