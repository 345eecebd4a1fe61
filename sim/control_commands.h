// The text commands that control the simulated sensor: the same set for the
// control command, the environment and tests. One command per line; the reply
// starts with "ok" or "error:".
#pragma once

#include <string>
#include <string_view>

namespace halvard::sim {

class Simulator;

std::string ExecuteControlCommand(Simulator& sim, std::string_view line);

// Applies the HALVARD_SIM_* environment variables; complaints go to stderr.
void ApplyEnvironment(Simulator& sim);

extern const char* const kControlHelp;

}  // namespace halvard::sim
