// The checks main() makes before any window: a display to show it on, and a
// sensor library that has every entry point the pages call.
#include <gtest/gtest.h>

#include <map>

#include "app/display_check.h"
#include "app/sensor_module.h"
#include "tests/support/fake_sensor_library.h"
#include "tests/support/page_fixture.h"

namespace {

// Each case pairs an environment with whether a hint is expected: no variables at all, or DISPLAY
// set to the empty string, must give a hint, while a non-empty DISPLAY, a WAYLAND_DISPLAY or a
// QT_QPA_PLATFORM must not.
TEST(ShellChecks, AHintOnlyWhenNoDisplayAndNoQtPlatform) {
    using Env = std::map<std::string, std::string>;
    const std::pair<Env, bool> cases[] = {
        {{}, true},
        {{{"DISPLAY", ""}}, true},
        {{{"DISPLAY", ":0"}}, false},
        {{{"WAYLAND_DISPLAY", "wayland-0"}}, false},
        {{{"QT_QPA_PLATFORM", "offscreen"}}, false},
    };
    for (const auto& [env, hinted] : cases) {
        // The lookup reads the case's map in place of the process environment, returning nullptr
        // for an unset name as getenv does; env is captured through an init-capture because a
        // structured binding cannot be captured directly before C++20.
        const auto hint = app::MissingDisplayHint([&env = env](const char* name) -> const char* {
            const auto it = env.find(name);
            return it == env.end() ? nullptr : it->second.c_str();
        });
        EXPECT_EQ(hint.has_value(), hinted);
        if (hint) {
            EXPECT_NE(hint->find("xvfb-run"), std::string::npos);
            EXPECT_NE(hint->find("QT_QPA_PLATFORM=offscreen"), std::string::npos);
        }
    }
}

TEST(ShellChecks, AnIncompleteOrMissingLibraryIsNamedNotUsed) {
    {
        testing_support::FakeSensorLibrary fake;
        // Binding the complete fake first shows that the later failure comes only from the two
        // removed entry points.
        EXPECT_NE(app::BindSensorLibrary(fake.Module(), "fake").library, nullptr);
        fake.RemoveOrdinal(HSO_PbaFormat);
        fake.RemoveOrdinal(HSO_SensorOpen);
        const auto bound = app::BindSensorLibrary(fake.Module(), "fake");
        EXPECT_EQ(bound.library, nullptr);
        // The problem text must name every missing entry point, not just the first one found.
        EXPECT_NE(bound.problem.find("PbaFormat"), std::string::npos) << bound.problem;
        EXPECT_NE(bound.problem.find("SensorOpen"), std::string::npos) << bound.problem;
    }
    // An empty working directory gives the lookup no file to find, so the problem must name the
    // library file that was sought.
    testing_support::ScopedWorkingDirectory empty;
    const auto bound = app::BindSensorLibrary(sdk::LoadedModule::Find(empty.Path(), "libnosuchsensor.so"));
    EXPECT_EQ(bound.library, nullptr);
    EXPECT_NE(bound.problem.find("libnosuchsensor.so"), std::string::npos) << bound.problem;
}

}  // namespace
