// Where the control socket of a process lives: a Unix domain socket under
// $XDG_RUNTIME_DIR (fallback /tmp), named per user and process.
#pragma once

#include <string>
#include <sys/types.h>

namespace halvard::sim {

std::string ControlSocketDirectory();
std::string ControlSocketPrefix();  // "halvard-sim-<uid>-"
std::string ControlSocketPath(pid_t pid);

inline constexpr size_t kMaxCommandBytes = 1024;

}  // namespace halvard::sim
