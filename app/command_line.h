// The command line of halvard: options, the choice of sensor module, and the
// texts of --help, --version and a usage error. Plain C++, no GUI: the
// answers to --help, --version and --list-devices need no display.
#pragma once

#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "sdk/module_loader.h"

namespace app {

inline constexpr int kExitFailure = 1;
inline constexpr int kExitUsage = 2;

// The environment variable that names the sensor module when the option does not.
inline constexpr char kSensorModuleVariable[] = "HALVARD_SENSOR_MODULE";

enum class CommandAction { Run, ListDevices, Help, Version };

struct CommandLine {
    CommandAction action = CommandAction::Run;
    std::optional<std::string> sensorModule;  // --sensor-module, when given
};

// A parsed command line, or what is wrong with it (for the usage message).
struct ParsedCommandLine {
    std::optional<CommandLine> line;
    std::string error;
};

// args: the arguments after the program name.
ParsedCommandLine ParseCommandLine(std::span<const std::string_view> args);

// Which module file to load: a module name maps to a file name looked up
// beside the executable (and further, see sdk::LoadedModule::Find); a path is
// loaded as it is.
struct ModuleChoice {
    enum class Kind { FileName, Path };
    Kind kind = Kind::FileName;
    std::string file;   // "libhalvard-sensor-sim.so" or an absolute path
};

struct ModuleChoiceResult {
    std::optional<ModuleChoice> choice;
    std::string problem;  // set when there is no choice: what is wrong, for the engineer
};

// The option wins over the environment variable (unset or empty: not given);
// with neither, the simulated sensor.
ModuleChoiceResult ChooseModule(const std::optional<std::string>& option, const char* environmentValue);

sdk::LoadedModule LoadChosenModule(const ModuleChoice& choice, const std::filesystem::path& executableDir);

// The directory of the running executable (empty when it cannot be told).
std::filesystem::path ExecutableDirectory();

std::string HelpText();
std::string VersionText();
// The message for a command line that cannot be parsed.
std::string UsageErrorText(std::string_view error);

}  // namespace app
