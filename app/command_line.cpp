/*
 * Turns the arguments after the program name into an action and an optional module option, picks
 * the sensor module file from that option or the environment variable, loads it, and builds the
 * help, version and usage texts. ParseCommandLine stops at the first bad argument and returns an
 * error text instead of a line. ChooseModule turns the chosen value into either an absolute path
 * or a known file name. LoadChosenModule then opens the path as it is, or searches for the file
 * name starting from the directory that ExecutableDirectory reports.
 */
#include "app/command_line.h"

#include <array>

namespace app {
namespace {

// A module name the engineer may type and the file it stands for; names are compared exactly, so
// "Sim" matches none of them.
struct KnownModule {
    std::string_view name;
    std::string_view file;
};
constexpr std::array kKnownModules = {
    KnownModule{"sim", "libhalvard-sensor-sim.so"},
    KnownModule{"fprint", "libhalvard-sensor-fprint.so"},
};

// The option is accepted as two arguments ("--sensor-module sim") or as one
// ("--sensor-module=sim"); both forms are matched against this text.
constexpr std::string_view kModuleOption = "--sensor-module";

}  // namespace

ParsedCommandLine ParseCommandLine(std::span<const std::string_view> args) {
    CommandLine line;
    // Flags are only collected in the loop and resolved after it, so their order does not matter:
    // "--version --help" gives Help.
    bool help = false, version = false, list = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string_view arg = args[i];
        if (arg == "-h" || arg == "--help") {
            help = true;
        } else if (arg == "--version") {
            version = true;
        } else if (arg == "--list-devices") {
            list = true;
        } else if (arg == kModuleOption || arg.starts_with(std::string(kModuleOption) + "=")) {
            std::string_view value;
            if (arg == kModuleOption) {
                // The two-argument form consumes the next argument by advancing i, even one
                // starting with a dash: "--sensor-module --help" asks for a module named "--help".
                if (i + 1 >= args.size()) return {std::nullopt, "option '--sensor-module' needs a module name or path"};
                value = args[++i];
            } else {
                // Everything after the "=": "--sensor-module=fprint" gives "fprint", while
                // "--sensor-module=" gives an empty value that the next check rejects.
                value = arg.substr(kModuleOption.size() + 1);
            }
            if (value.empty()) return {std::nullopt, "option '--sensor-module' needs a module name or path"};
            line.sensorModule = std::string(value);  // the last one given counts
        } else if (arg.starts_with("-")) {
            return {std::nullopt, "unknown option '" + std::string(arg) + "'"};
        } else {
            return {std::nullopt, "unexpected argument '" + std::string(arg) + "'"};
        }
    }
    // --help and --version answer whatever else was asked.
    line.action = help ? CommandAction::Help : version ? CommandAction::Version : list ? CommandAction::ListDevices : CommandAction::Run;
    return {line, {}};
}

ModuleChoiceResult ChooseModule(const std::optional<std::string>& option, const char* environmentValue) {
    std::string value = "sim";
    std::string source;
    if (option) {
        value = *option;
        source = " (option --sensor-module)";
    } else if (environmentValue != nullptr && *environmentValue != '\0') {
        value = environmentValue;
        source = std::string(" (environment variable ") + kSensorModuleVariable + ")";
    }
    // Any slash makes the value a path, so "./x.so" and "lib/x.so" are refused as relative, while
    // "/opt/x.so" is used unchanged; front() is defined here because the value holds at least the
    // slash.
    if (value.find('/') != std::string::npos) {
        // A path is taken only in full: a relative one would depend on the current directory.
        if (value.front() != '/')
            return {std::nullopt, "The sensor module path " + value + source + " is not absolute.\nGive the full path of the module file, or a module name: sim or fprint."};
        return {ModuleChoice{ModuleChoice::Kind::Path, value}, {}};
    }
    // Only a value without a slash reaches the names; the error text names where the value came
    // from, so the engineer knows which setting to change.
    for (const KnownModule& known : kKnownModules)
        if (value == known.name) return {ModuleChoice{ModuleChoice::Kind::FileName, std::string(known.file)}, {}};
    return {std::nullopt, "There is no sensor module named '" + value + "'" + source + ".\nThe modules are sim (the simulated sensor) and fprint (readers through libfprint), or give the absolute path of a module file."};
}

sdk::LoadedModule LoadChosenModule(const ModuleChoice& choice, const std::filesystem::path& executableDir) {
    // A path is opened directly; a file name is searched for from the executable's directory, even
    // when that directory is empty.
    if (choice.kind == ModuleChoice::Kind::Path) return sdk::LoadedModule::Open(choice.file);
    return sdk::LoadedModule::Find(executableDir, choice.file);
}

std::filesystem::path ExecutableDirectory() {
    std::error_code ec;
    // Reads the /proc/self/exe link, which exists on Linux; when it cannot be read the result is
    // an empty path rather than an error.
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::filesystem::path() : exe.parent_path();
}

std::string HelpText() {
    return "Usage: halvard [OPTION]...\n"
           "Test tool for USB fingerprint sensors: capture, enroll, identify, the PBA store,\n"
           "navigation and the LED, one window with a page per sensor family.\n"
           "\n"
           "  --sensor-module NAME|PATH  the sensor module to use: sim (the simulated sensor,\n"
           "                             the default), fprint (readers through libfprint), or\n"
           "                             the absolute path of a module file; without the\n"
           "                             option, the environment variable HALVARD_SENSOR_MODULE\n"
           "      --list-devices         print the devices the sensor module sees and exit\n"
           "  -h, --help                 show this help and exit\n"
           "      --version              show the version and exit\n"
           "\n"
           "A module NAME is looked up beside the executable, then in ../lib/halvard/ next to\n"
           "it, then on the system library path; never in the current directory.\n"
           "\n"
           "Exit status: 0 success; 1 the sensor module could not be loaded, or --list-devices\n"
           "found no device; 2 a wrong command line.\n";
}

std::string VersionText() { return std::string("halvard ") + HALVARD_VERSION + "\n"; }

// The error comes first, then a one-line usage summary and a pointer to --help.
std::string UsageErrorText(std::string_view error) {
    return "halvard: " + std::string(error) + "\nUsage: halvard [--sensor-module NAME|PATH] [--list-devices]\nTry 'halvard --help' for more information.\n";
}

}  // namespace app
