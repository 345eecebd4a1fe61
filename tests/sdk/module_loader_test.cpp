// Finding and loading a module file: every failure is a message, never a crash.
#include <gtest/gtest.h>

#include <fstream>

#include "sdk/module_loader.h"
#include "tests/support/page_fixture.h"

namespace {

TEST(ModuleLoader, MissingFileIsReported) {
    auto m = sdk::LoadedModule::Open("/nonexistent/libhalvardsensor.so");
    EXPECT_FALSE(m.Loaded());
    EXPECT_NE(m.Error().find("cannot load the sensor library /nonexistent/libhalvardsensor.so"), std::string::npos);
}

TEST(ModuleLoader, LibraryWithoutEntryFunctionIsReported) {
    auto m = sdk::LoadedModule::Open(NOENTRY_MODULE);
    EXPECT_FALSE(m.Loaded());
    EXPECT_NE(m.Error().find("has no halvard_sensor_module entry"), std::string::npos) << m.Error();
}

TEST(ModuleLoader, WrongInterfaceVersionIsReported) {
    auto m = sdk::LoadedModule::Open(BADABI_MODULE);
    EXPECT_FALSE(m.Loaded());
    EXPECT_NE(m.Error().find("interface version"), std::string::npos) << m.Error();
}

TEST(ModuleLoader, NeverLoadsFromTheCurrentDirectory) {
    testing_support::ScopedWorkingDirectory cwd;
    // A module planted in the working directory under the expected name.
    std::filesystem::copy_file(BADABI_MODULE, cwd.Path() / "libhalvard-planted.so");
    auto m = sdk::LoadedModule::Find("/nonexistent-dir", "libhalvard-planted.so");
    EXPECT_FALSE(m.Loaded());
    EXPECT_NE(m.Error().find("was found neither in /nonexistent-dir nor on the system library path"),
              std::string::npos)
        << m.Error();
}

TEST(ModuleLoader, FindsTheModuleBesideTheExecutable) {
    const std::filesystem::path file = NOENTRY_MODULE;
    auto m = sdk::LoadedModule::Find(file.parent_path(), file.filename().string());
    EXPECT_EQ(m.Origin(), file.string());  // found there (and then refused: it is no sensor module)
    EXPECT_FALSE(m.Loaded());
}

}  // namespace
