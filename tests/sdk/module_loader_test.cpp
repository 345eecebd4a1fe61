// Finding and loading a module file: every failure is a message, never a crash.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "sdk/module_loader.h"
#include "tests/support/page_fixture.h"

namespace {

TEST(ModuleLoader, MissingFileIsReported) {
    // On failure Open leaves Loaded false and puts the path it tried into the message.
    auto m = sdk::LoadedModule::Open("/nonexistent/libhalvardsensor.so");
    EXPECT_FALSE(m.Loaded());
    EXPECT_NE(m.Error().find("cannot load the sensor library /nonexistent/libhalvardsensor.so"), std::string::npos);
}

TEST(ModuleLoader, LibraryWithoutEntryFunctionIsReported) {
    // The library loads but has no halvard_sensor_module function, so Open must refuse it and say
    // why.
    auto m = sdk::LoadedModule::Open(NOENTRY_MODULE);
    EXPECT_FALSE(m.Loaded());
    EXPECT_NE(m.Error().find("has no halvard_sensor_module entry"), std::string::npos) << m.Error();
}

TEST(ModuleLoader, WrongInterfaceVersionIsReported) {
    // A module reporting another interface version than this build's is refused, and the message
    // must mention the interface version.
    auto m = sdk::LoadedModule::Open(BADABI_MODULE);
    EXPECT_FALSE(m.Loaded());
    EXPECT_NE(m.Error().find("interface version"), std::string::npos) << m.Error();
}

TEST(ModuleLoader, NeverLoadsFromTheCurrentDirectory) {
    testing_support::ScopedWorkingDirectory cwd;
    // A module planted in the working directory under the expected name.
    std::filesystem::copy_file(BADABI_MODULE, cwd.Path() / "libhalvard-planted.so");
    // The file exists only in the working directory, so Find must fail, and its message lists the
    // places it looked.
    auto m = sdk::LoadedModule::Find("/nonexistent-dir", "libhalvard-planted.so");
    EXPECT_FALSE(m.Loaded());
    EXPECT_NE(m.Error().find("was found neither in /nonexistent-dir, /lib/halvard, nor on the system library path"),
              std::string::npos)
        << m.Error();
}

// Sets LD_LIBRARY_PATH for one scope and restores (or removes) it after.
class ScopedLibraryPath {
public:
    // The old value is kept in an optional so the destructor can tell an unset variable, which it
    // removes, from one that was set, even to an empty string, which it restores.
    explicit ScopedLibraryPath(const std::string& value) {
        if (const char* old = std::getenv("LD_LIBRARY_PATH")) previous_ = old;
        setenv("LD_LIBRARY_PATH", value.c_str(), 1);
    }
    ~ScopedLibraryPath() {
        if (previous_)
            setenv("LD_LIBRARY_PATH", previous_->c_str(), 1);
        else
            unsetenv("LD_LIBRARY_PATH");
    }
    // Copies are deleted so only one object ever restores the variable.
    ScopedLibraryPath(const ScopedLibraryPath&) = delete;
    ScopedLibraryPath& operator=(const ScopedLibraryPath&) = delete;

private:
    std::optional<std::string> previous_;
};

// A directory of its own under the temporary directory, removed at the end.
class TempDir {
public:
    TempDir() {
        std::random_device rd;
        // Two random numbers in the name make a clash with another run's directory unlikely.
        path_ = std::filesystem::temp_directory_path() / ("halvard-loader-" + std::to_string(rd()) + std::to_string(rd()));
        std::filesystem::create_directories(path_);
        // The canonical form resolves any symlinks in the temporary directory, so later string
        // comparisons against Origin use the resolved path.
        path_ = std::filesystem::canonical(path_);
    }
    ~TempDir() {
        std::error_code ec;
        // The error_code overload keeps the destructor from throwing when removal fails.
        std::filesystem::remove_all(path_, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& Path() const { return path_; }

private:
    std::filesystem::path path_;
};

// True when the file is mapped into the process (RTLD_NOLOAD loads nothing).
bool IsLoaded(const std::filesystem::path& file) {
    // RTLD_NOLOAD returns a handle only for a file that is already loaded, but it still takes a
    // reference, which the dlclose below gives back.
    void* handle = dlopen(file.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (handle == nullptr) return false;
    dlclose(handle);
    return true;
}

TEST(ModuleLoader, LibraryPathElementsNamingTheCurrentDirectoryAreNeverSearched) {
    testing_support::ScopedWorkingDirectory cwd;
    const std::filesystem::path here = std::filesystem::canonical(cwd.Path());
    TempDir elsewhere;
    std::filesystem::create_directory_symlink(here, elsewhere.Path() / "link-to-cwd");
    // Every entry leads to the working directory. ".", the empty string and the empty elements
    // around ":" name the current directory in a library path. The rest reach it by its absolute
    // path, with a trailing slash, through "..", or through a symlink from another directory.
    const std::vector<std::string> libraryPaths = {
        ".", "", ":", "./", "/nonexistent-dir:.", "/nonexistent-dir::/also-nonexistent", here.string(),
        here.string() + "/", here.string() + "/../" + here.filename().string(), (elsewhere.Path() / "link-to-cwd").string(),
    };
    for (size_t i = 0; i < libraryPaths.size(); ++i) {
        SCOPED_TRACE("LD_LIBRARY_PATH=\"" + libraryPaths[i] + "\"");
        // A module planted in the working directory, under the name looked for.
        const std::string name = "libhalvard-planted-" + std::to_string(i) + ".so";
        std::filesystem::copy_file(NOENTRY_MODULE, here / name);
        ScopedLibraryPath libraryPath(libraryPaths[i]);
        auto m = sdk::LoadedModule::Find("/nonexistent-dir", name);
        EXPECT_FALSE(m.Loaded());
        EXPECT_NE(m.Error().find("was found neither in /nonexistent-dir, /lib/halvard, nor on the system library path"),
                  std::string::npos)
            << m.Error();
        // The file must not even have been opened, so no code in it ran.
        EXPECT_FALSE(IsLoaded(here / name));  // not even opened: its constructors never ran
    }
}

TEST(ModuleLoader, SearchesAbsoluteLibraryPathDirectoriesInOrder) {
    testing_support::ScopedWorkingDirectory cwd;
    TempDir dirs;
    const std::string name = "libhalvard-on-path.so";
    const auto first = dirs.Path() / "first", second = dirs.Path() / "second", third = dirs.Path() / "third";
    // first holds a directory with the module's name, which must be passed over. "." and
    // "relative/dir" must be skipped as well, which leaves second as the first usable hit.
    std::filesystem::create_directories(first / name);  // a directory of that name: not a library file
    std::filesystem::create_directories(second);
    std::filesystem::create_directories(third);
    std::filesystem::copy_file(NOENTRY_MODULE, second / name);
    std::filesystem::copy_file(NOENTRY_MODULE, third / name);
    std::filesystem::copy_file(NOENTRY_MODULE, cwd.Path() / name);
    ScopedLibraryPath libraryPath(".:relative/dir:" + first.string() + ":" + second.string() + ":" + third.string());

    auto m = sdk::LoadedModule::Find("/nonexistent-dir", name);
    // Origin records the chosen file even though loading it then fails for lack of the entry
    // function.
    EXPECT_EQ(m.Origin(), (second / name).string());
    EXPECT_NE(m.Error().find("has no halvard_sensor_module entry"), std::string::npos) << m.Error();
    EXPECT_FALSE(IsLoaded(cwd.Path() / name));
    // The search stops at the first usable file, so the copies in the working directory and in
    // third are never opened.
    EXPECT_FALSE(IsLoaded(third / name));

    // The executable's directory comes before the library path.
    auto beside = sdk::LoadedModule::Find(third, name);
    // With third as the executable directory, its copy wins over the one in second on the library
    // path.
    EXPECT_EQ(beside.Origin(), (third / name).string());
}

TEST(ModuleLoader, LooksInTheExecutablesDirectoryThenTheInstalledModuleDirectoryThenTheLibraryPath) {
    testing_support::ScopedWorkingDirectory cwd;
    TempDir root;
    const std::string name = "libhalvard-sensor-test.so";
    const auto bin = root.Path() / "bin", installed = root.Path() / "lib" / "halvard", onPath = root.Path() / "path";
    for (const auto& dir : {bin, installed, onPath}) std::filesystem::create_directories(dir);
    ScopedLibraryPath libraryPath(onPath.string());
    struct Case {
        const char* what;
        std::vector<std::filesystem::path> holders;  // directories that hold the module
        std::filesystem::path expected;
    };
    const Case cases[] = {
        {"beside the executable first", {bin, installed, onPath}, bin},
        {"then the installed layout", {installed, onPath}, installed},
        {"then the library path", {onPath}, onPath},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts with no copies and then places the module only in its holders. The
        // first holder in search order must win.
        for (const auto& dir : {bin, installed, onPath}) std::filesystem::remove(dir / name);
        for (const auto& dir : c.holders) std::filesystem::copy_file(NOENTRY_MODULE, dir / name);
        EXPECT_EQ(sdk::LoadedModule::Find(bin, name).Origin(), (c.expected / name).string());
    }
    // The installed directory is the parent of the executable directory joined with lib/halvard;
    // the trailing slash on the input adds no level.
    EXPECT_EQ(sdk::LoadedModule::InstalledModuleDirectory("/opt/halvard/bin/"), "/opt/halvard/lib/halvard");
}

TEST(ModuleLoader, ARelativeExecutableDirectoryIsNotSearched) {
    testing_support::ScopedWorkingDirectory cwd;
    const std::string name = "libhalvard-relative.so";
    std::filesystem::create_directories(cwd.Path() / "bin");
    std::filesystem::create_directories(cwd.Path() / "lib" / "halvard");
    std::filesystem::copy_file(NOENTRY_MODULE, cwd.Path() / "bin" / name);
    std::filesystem::copy_file(NOENTRY_MODULE, cwd.Path() / "lib" / "halvard" / name);
    // "bin" would resolve against the working directory, so searching it would load from the
    // current directory. Neither bin nor the lib/halvard beside it may be used.
    auto m = sdk::LoadedModule::Find("bin", name);
    EXPECT_FALSE(m.Loaded());
    EXPECT_NE(m.Error().find("nor on the system library path"), std::string::npos) << m.Error();
    EXPECT_FALSE(IsLoaded(cwd.Path() / "bin" / name));
}

TEST(ModuleLoader, OnlyPlainFileNamesAreLookedUp) {
    // The empty name, the dot names and any name with a slash are refused before any search, all
    // with the same message.
    for (const std::string name : {"", ".", "..", "../libhalvardsensor.so", "/tmp/libhalvardsensor.so", "sub/lib.so"}) {
        auto m = sdk::LoadedModule::Find("/nonexistent-dir", name);
        EXPECT_FALSE(m.Loaded()) << name;
        EXPECT_NE(m.Error().find("is not a plain file name"), std::string::npos) << name << ": " << m.Error();
    }
}

TEST(ModuleLoader, UnloadingCallsTheModulesShutdownOnce) {
    // The test's own handle keeps the module mapped after the loader lets go.
    void* own = dlopen(SHUTDOWN_MODULE, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(own, nullptr) << dlerror();
    const auto* calls = static_cast<const int*>(dlsym(own, "shutdown_module_calls"));
    ASSERT_NE(calls, nullptr);
    {
        auto m = sdk::LoadedModule::Open(SHUTDOWN_MODULE);
        ASSERT_TRUE(m.Loaded()) << m.Error();
        // After the move only moved owns the module. The count of 0 here and 1 after the scope
        // shows the hook ran once, at destruction, and not again for the moved-from m.
        auto moved = std::move(m);  // the hook travels with the module
        EXPECT_EQ(*calls, 0);
    }
    EXPECT_EQ(*calls, 1);
    dlclose(own);
}

TEST(ModuleLoader, FindsTheModuleBesideTheExecutable) {
    const std::filesystem::path file = NOENTRY_MODULE;
    auto m = sdk::LoadedModule::Find(file.parent_path(), file.filename().string());
    // The test library's own directory stands in for the executable directory here.
    EXPECT_EQ(m.Origin(), file.string());  // found there (and then refused: it is no sensor module)
    EXPECT_FALSE(m.Loaded());
}

}  // namespace
