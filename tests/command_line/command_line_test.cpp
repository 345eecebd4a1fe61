// Parsing halvard's options and choosing the sensor module.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/command_line.h"

namespace {

using app::CommandAction;
using app::ModuleChoice;

// Takes the arguments by value so each case's vector or a brace list can be passed straight in.
app::ParsedCommandLine Parse(std::vector<std::string_view> args) { return app::ParseCommandLine(args); }

TEST(CommandLine, ValidLinesGiveTheirActionAndModule) {
    struct Case {
        std::vector<std::string_view> args;
        CommandAction action;
        std::optional<std::string> module;
    };
    // Besides the module, these cases pin which action results when several are given, e.g.
    // --version then --help gives Help and --list-devices then --version gives Version, and a
    // module given with --list-devices is kept.
    const Case cases[] = {
        {{}, CommandAction::Run, std::nullopt},
        {{"--sensor-module", "fprint"}, CommandAction::Run, "fprint"},
        {{"--sensor-module=/opt/m.so"}, CommandAction::Run, "/opt/m.so"},
        {{"--sensor-module", "sim", "--sensor-module", "fprint"}, CommandAction::Run, "fprint"},  // the last one counts
        {{"--list-devices"}, CommandAction::ListDevices, std::nullopt},
        {{"--sensor-module", "fprint", "--list-devices"}, CommandAction::ListDevices, "fprint"},
        {{"--help"}, CommandAction::Help, std::nullopt},
        {{"-h"}, CommandAction::Help, std::nullopt},
        {{"--version"}, CommandAction::Version, std::nullopt},
        {{"--list-devices", "--version"}, CommandAction::Version, std::nullopt},
        {{"--version", "--help"}, CommandAction::Help, std::nullopt},
        // A module value that looks like an option is still the value.
        {{"--sensor-module", "--help"}, CommandAction::Run, "--help"},
    };
    for (const Case& c : cases) {
        std::string trace;
        // Joins the arguments into one line for SCOPED_TRACE so a failing case shows which command
        // line it was.
        for (auto a : c.args) trace += std::string(a) + " ";
        SCOPED_TRACE(trace);
        const auto parsed = Parse(c.args);
        // ASSERT stops this case before line is dereferenced when parsing failed.
        ASSERT_TRUE(parsed.line) << parsed.error;
        EXPECT_EQ(parsed.line->action, c.action);
        EXPECT_EQ(parsed.line->sensorModule, c.module);
    }
}

TEST(CommandLine, WrongLinesSayWhatIsWrong) {
    struct Case {
        std::vector<std::string_view> args;
        std::string error;
    };
    // A value on a flag that takes none, a bare word, and an empty or missing module name are all
    // refused, each with its own message.
    const Case cases[] = {
        {{"--bogus"}, "unknown option '--bogus'"},
        {{"-x"}, "unknown option '-x'"},
        {{"--list-devices=yes"}, "unknown option '--list-devices=yes'"},
        {{"--help", "--bogus"}, "unknown option '--bogus'"},  // a wrong line is wrong even with --help
        {{"fprint"}, "unexpected argument 'fprint'"},
        {{"--sensor-module"}, "option '--sensor-module' needs a module name or path"},
        {{"--sensor-module="}, "option '--sensor-module' needs a module name or path"},
        {{"--sensor-module", ""}, "option '--sensor-module' needs a module name or path"},
    };
    for (const Case& c : cases) {
        const auto parsed = Parse(c.args);
        // A refused line yields no parsed line, only the error text.
        EXPECT_FALSE(parsed.line);
        EXPECT_EQ(parsed.error, c.error);
    }
    // The usage error adds the "halvard: " prefix, a usage line and a pointer to --help, each
    // ending in a newline.
    EXPECT_EQ(app::UsageErrorText("unknown option '--bogus'"),
              "halvard: unknown option '--bogus'\n"
              "Usage: halvard [--sensor-module NAME|PATH] [--list-devices]\n"
              "Try 'halvard --help' for more information.\n");
}

TEST(CommandLine, ModuleNamesMapToTheirFilesAndPathsMustBeAbsolute) {
    struct Case {
        std::optional<std::string> option;
        const char* environment;
        std::optional<ModuleChoice::Kind> kind;  // nullopt: refused
        std::string fileOrProblem;               // the file, or a part of the problem text
    };
    // With no option and an unset or empty variable the sim module is chosen; a known name becomes
    // libhalvard-sensor-NAME.so, the option beats the variable, absolute paths are kept as they
    // are, and names are matched exactly, so "Sim" or a full file name is refused, as is any
    // relative path, with the problem naming where the value came from.
    const Case cases[] = {
        {std::nullopt, nullptr, ModuleChoice::Kind::FileName, "libhalvard-sensor-sim.so"},
        {std::nullopt, "", ModuleChoice::Kind::FileName, "libhalvard-sensor-sim.so"},
        {std::nullopt, "fprint", ModuleChoice::Kind::FileName, "libhalvard-sensor-fprint.so"},
        {"sim", "fprint", ModuleChoice::Kind::FileName, "libhalvard-sensor-sim.so"},  // the option wins
        {"fprint", nullptr, ModuleChoice::Kind::FileName, "libhalvard-sensor-fprint.so"},
        {"/opt/sensor/libmine.so", "sim", ModuleChoice::Kind::Path, "/opt/sensor/libmine.so"},
        {std::nullopt, "/usr/lib/halvard/libhalvard-sensor-sim.so", ModuleChoice::Kind::Path,
         "/usr/lib/halvard/libhalvard-sensor-sim.so"},
        {"Sim", nullptr, std::nullopt, "There is no sensor module named 'Sim' (option --sensor-module)"},
        {"libhalvard-sensor-sim.so", nullptr, std::nullopt, "no sensor module named 'libhalvard-sensor-sim.so'"},
        {std::nullopt, "foo", std::nullopt, "named 'foo' (environment variable HALVARD_SENSOR_MODULE)"},
        {"./libmine.so", nullptr, std::nullopt, "The sensor module path ./libmine.so (option --sensor-module) is not absolute"},
        {std::nullopt, "lib/libmine.so", std::nullopt, "path lib/libmine.so (environment variable HALVARD_SENSOR_MODULE) is not absolute"},
    };
    for (const Case& c : cases) {
        // An unset environment variable is passed as nullptr and traced as "(unset)".
        SCOPED_TRACE(c.option.value_or("(no option)") + " / " + (c.environment ? c.environment : "(unset)"));
        const auto result = app::ChooseModule(c.option, c.environment);
        if (c.kind) {
            ASSERT_TRUE(result.choice) << result.problem;
            EXPECT_EQ(result.choice->kind, *c.kind);
            EXPECT_EQ(result.choice->file, c.fileOrProblem);
        } else {
            EXPECT_FALSE(result.choice);
            // Only a part of the problem text is pinned, found anywhere in it.
            EXPECT_NE(result.problem.find(c.fileOrProblem), std::string::npos) << result.problem;
        }
    }
}

TEST(CommandLine, VersionAndHelp) {
    EXPECT_EQ(app::VersionText(), "halvard 1.1\n");
    const std::string help = app::HelpText();
    // rfind with position 0 returns 0 only if the help text starts with the usage line.
    EXPECT_EQ(help.rfind("Usage: halvard [OPTION]...\n", 0), 0u);
    // The options and the environment variable only need to appear somewhere in the help.
    for (const char* option : {"--sensor-module NAME|PATH", "--list-devices", "-h, --help", "--version", "HALVARD_SENSOR_MODULE"})
        EXPECT_NE(help.find(option), std::string::npos) << option;
}

}  // namespace
