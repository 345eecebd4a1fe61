// The halvard executable itself, started without any display: --help,
// --version, a wrong option, and --list-devices with the module found by name,
// by path, by environment variable and in the installed layout.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;

// status stays -1 when the child did not exit normally.
struct Outcome {
    int status = -1;
    std::string out, err;
};

std::string ReadFile(const fs::path& file) {
    std::ifstream in(file);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

class HalvardExecutable : public ::testing::Test {
protected:
    HalvardExecutable() {
        std::random_device rd;
        // Two random numbers in the folder name keep parallel runs from sharing the out and err
        // files.
        dir_ = fs::temp_directory_path() / ("halvard-cli-" + std::to_string(rd()) + std::to_string(rd()));
        fs::create_directories(dir_);
    }
    ~HalvardExecutable() override {
        // The error_code overload keeps a failed removal from throwing in the destructor.
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }

    // Runs the executable with no display at all and the given extra environment.
    Outcome Start(const std::string& arguments, const std::string& environment = "", const fs::path& exe = HALVARD_EXECUTABLE) {
        const fs::path out = dir_ / "out", err = dir_ / "err";
        // env drops every display variable and HALVARD_SENSOR_MODULE so only the case's
        // environment reaches the child; HALVARD_SIM_CONTROL=off comes before that environment, so
        // a case could override it, as env applies its assignments in order. Standard input is
        // /dev/null, so nothing can wait on the terminal.
        const std::string command = "env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM -u HALVARD_SENSOR_MODULE "
                                    "HALVARD_SIM_CONTROL=off " + environment + " '" + exe.string() + "' " + arguments +
                                    " >'" + out.string() + "' 2>'" + err.string() + "' </dev/null";
        const int raw = std::system(command.c_str());
        Outcome run;
        // A child ended by a signal gives -1, which matches no expected status.
        run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        run.out = ReadFile(out);
        run.err = ReadFile(err);
        return run;
    }

    fs::path dir_;
};

TEST_F(HalvardExecutable, AnswersHelpVersionAndWrongOptionsWithoutADisplay) {
    const Outcome help = Start("--help");
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.out.rfind("Usage: halvard [OPTION]...", 0), 0u) << help.out;
    EXPECT_EQ(help.err, "");

    const Outcome version = Start("--version");
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, "halvard 1.1\n");

    // An unknown option exits with 2, apart from the 1 used when --list-devices fails.
    const Outcome wrong = Start("--frobnicate");
    EXPECT_EQ(wrong.status, 2);
    EXPECT_EQ(wrong.out, "");
    EXPECT_EQ(wrong.err.rfind("halvard: unknown option '--frobnicate'\nUsage: halvard", 0), 0u) << wrong.err;
}

TEST_F(HalvardExecutable, ListsTheDevicesOfTheChosenModule) {
    const std::string simLine = "0      yes      halvard-sim  Simulated area sensor 1 (model 603)\n";
    struct Case {
        const char* what;
        std::string arguments, environment;
        int status;
        std::string expectInOut, expectInErr;
    };
    // HALVARD_SIM_DEVICES sets how many simulated devices are listed: with 2 the second row has
    // index 1, with 0 the run fails with "no device found".
    const Case cases[] = {
        {"the simulated sensor by default", "--list-devices", "", 0, simLine, ""},
        {"two simulated devices", "--list-devices", "HALVARD_SIM_DEVICES=2", 0, "1      yes      halvard-sim  Simulated area sensor 2", ""},
        {"by absolute path", std::string("--list-devices --sensor-module ") + HALVARD_SIM_MODULE_PATH, "", 0, simLine, ""},
        {"the option wins over the environment", "--list-devices --sensor-module sim", "HALVARD_SENSOR_MODULE=nonsense", 0, simLine, ""},
        {"named by the environment", "--list-devices", "HALVARD_SENSOR_MODULE=sim", 0, simLine, ""},
        {"no device", "--list-devices", "HALVARD_SIM_DEVICES=0", 1, "", "no device found"},
        {"an unknown name", "--list-devices --sensor-module nonsense", "", 1, "", "There is no sensor module named 'nonsense'"},
        {"a relative path", "--list-devices --sensor-module ./libhalvard-sensor-sim.so", "", 1, "", "is not absolute"},
        {"a module that does not load", "--list-devices --sensor-module /nonexistent/libm.so", "", 1, "",
         "cannot load the sensor library /nonexistent/libm.so"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Outcome run = Start(c.arguments, c.environment);
        EXPECT_EQ(run.status, c.status) << run.err;
        // An empty expected text is found at position 0 of any string, so the find checks below
        // pass for it and this check is what pins an empty output.
        if (c.expectInOut.empty()) {
            EXPECT_EQ(run.out, "");
        }
        EXPECT_NE(run.out.find(c.expectInOut), std::string::npos) << run.out;
        EXPECT_NE(run.err.find(c.expectInErr), std::string::npos) << run.err;
    }
}

TEST_F(HalvardExecutable, FindsItsModulesInTheInstalledLayout) {
    // prefix/bin/halvard with prefix/lib/halvard/libhalvard-sensor-sim.so, started from elsewhere.
    const fs::path bin = dir_ / "prefix" / "bin", lib = dir_ / "prefix" / "lib" / "halvard";
    fs::create_directories(bin);
    fs::create_directories(lib);
    // Copies the executable and the sim module into a prefix layout, bin/halvard beside
    // lib/halvard, so the run shows the module is found relative to where the executable lies.
    fs::copy_file(HALVARD_EXECUTABLE, bin / "halvard");
    fs::copy_file(HALVARD_SIM_MODULE_PATH, lib / "libhalvard-sensor-sim.so");
    const Outcome run = Start("--list-devices", "", bin / "halvard");
    EXPECT_EQ(run.status, 0) << run.err;
    // The device header names the module file in parentheses, showing which copy was loaded.
    EXPECT_NE(run.out.find("(" + (lib / "libhalvard-sensor-sim.so").string() + ")"), std::string::npos) << run.out;
}

}  // namespace
