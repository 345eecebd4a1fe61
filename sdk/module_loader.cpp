#include "sdk/module_loader.h"

#include <dlfcn.h>
#include <glob.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <set>
#include <string_view>
#include <vector>

namespace sdk {

void LoadedModule::Closer::operator()(void* handle) const {
    if (handle == nullptr) return;
    if (shutdown != nullptr) shutdown();
    dlclose(handle);
}

namespace {

namespace fs = std::filesystem;

std::string DlError() {
    const char* e = dlerror();
    return e != nullptr ? e : "unknown error";
}

#if defined(__x86_64__)
constexpr std::string_view kMultiarch = "x86_64-linux-gnu";
#elif defined(__aarch64__)
constexpr std::string_view kMultiarch = "aarch64-linux-gnu";
#elif defined(__i386__)
constexpr std::string_view kMultiarch = "i386-linux-gnu";
#elif defined(__arm__)
constexpr std::string_view kMultiarch = "arm-linux-gnueabihf";
#else
constexpr std::string_view kMultiarch = {};
#endif

std::string_view Trim(std::string_view s) {
    constexpr std::string_view kSpace = " \t\r\n\v\f";
    const size_t first = s.find_first_not_of(kSpace);
    if (first == std::string_view::npos) return {};
    return s.substr(first, s.find_last_not_of(kSpace) - first + 1);
}

// The files a glob pattern names, sorted.
std::vector<fs::path> Glob(const std::string& pattern) {
    struct Matches {
        glob_t g{};
        ~Matches() { globfree(&g); }
    } matches;
    std::vector<fs::path> files;
    if (glob(pattern.c_str(), 0, nullptr, &matches.g) == 0)
        for (size_t i = 0; i < matches.g.gl_pathc; ++i) files.emplace_back(matches.g.gl_pathv[i]);
    return files;
}

// Appends the absolute directories an ld.so.conf style file lists. "include"
// lines name further files by glob pattern (relative to the including file's
// directory); they are read while includeDepth allows. Other lines (relative
// paths, hwcap directives) are ignored.
void ReadLdConfig(const fs::path& file, int includeDepth, std::set<fs::path>& readFiles, std::vector<fs::path>& dirs) {
    if (!readFiles.insert(file).second) return;
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) {
        std::string_view text = line;
        text = Trim(text.substr(0, text.find('#')));
        if (text.empty()) continue;
        constexpr std::string_view kInclude = "include";
        if (text.starts_with(kInclude) && text.size() > kInclude.size() &&
            (text[kInclude.size()] == ' ' || text[kInclude.size()] == '\t')) {
            if (includeDepth <= 0) continue;
            fs::path pattern(std::string(Trim(text.substr(kInclude.size()))));
            if (pattern.is_relative()) pattern = file.parent_path() / pattern;
            for (const fs::path& included : Glob(pattern.string())) ReadLdConfig(included, includeDepth - 1, readFiles, dirs);
            continue;
        }
        if (text.front() == '/') dirs.emplace_back(std::string(text));
    }
}

// The directories searched after the executable's, in order: the absolute
// elements of LD_LIBRARY_PATH, the dynamic linker's configured directories,
// then the standard ones. Empty, "." and other relative elements are left
// out: they name the current directory or places below it.
std::vector<fs::path> SystemLibraryDirectories() {
    std::vector<fs::path> dirs;
    if (const char* env = std::getenv("LD_LIBRARY_PATH")) {
        const std::string_view path(env);
        size_t start = 0;
        while (start <= path.size()) {
            const size_t end = std::min(path.find_first_of(":;", start), path.size());
            const std::string_view element = path.substr(start, end - start);
            if (!element.empty() && element.front() == '/') dirs.emplace_back(std::string(element));
            start = end + 1;
        }
    }
    std::set<fs::path> readFiles;
    ReadLdConfig("/etc/ld.so.conf", 1, readFiles, dirs);
    for (const fs::path& file : Glob("/etc/ld.so.conf.d/*.conf")) ReadLdConfig(file, 0, readFiles, dirs);
    dirs.emplace_back("/usr/local/lib");
    if (!kMultiarch.empty()) {
        dirs.push_back(fs::path("/usr/lib") / kMultiarch);
        dirs.push_back(fs::path("/lib") / kMultiarch);
    }
    for (const char* dir : {"/usr/lib", "/lib", "/usr/lib64", "/lib64"}) dirs.emplace_back(dir);
    return dirs;
}

// The first regular file of that name in the system library directories, as
// an absolute path; never one in (or resolving into) the current directory.
std::optional<fs::path> FindOnSystemPath(const std::string& fileName) {
    std::error_code ec;
    const fs::path cwd = fs::canonical(fs::current_path(ec), ec);
    std::set<fs::path> searched;
    for (const fs::path& dir : SystemLibraryDirectories()) {
        const fs::path resolved = fs::canonical(dir, ec);
        if (ec || !searched.insert(resolved).second) continue;  // missing, or searched already
        if (!cwd.empty() && resolved == cwd) continue;
        const fs::path candidate = resolved / fileName;
        if (!fs::is_regular_file(candidate, ec)) continue;
        // A symbolic link in a library directory may still point into the current directory.
        const fs::path target = fs::canonical(candidate, ec);
        if (ec || (!cwd.empty() && target.parent_path() == cwd)) continue;
        return candidate;
    }
    return std::nullopt;
}

}  // namespace

LoadedModule LoadedModule::Open(const std::filesystem::path& path) {
    LoadedModule m;
    m.origin_ = path.string();
    // A name without a slash would make dlopen search the library path; an
    // explicit path loads exactly that file.
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        m.error_ = "cannot load the sensor library " + m.origin_ + ": " + DlError();
        return m;
    }
    m.handle_.reset(handle);
    auto entry = reinterpret_cast<HalvardSensorModuleFn>(dlsym(handle, HALVARD_SENSOR_MODULE_SYMBOL));
    if (entry == nullptr) {
        m.error_ = "the sensor library " + m.origin_ + " has no " + HALVARD_SENSOR_MODULE_SYMBOL + " entry";
        return m;
    }
    const HalvardSensorModule* descriptor = entry();
    if (descriptor == nullptr) {
        m.error_ = "the sensor library " + m.origin_ + " returned no entry point table";
        return m;
    }
    if (descriptor->abi_version != HALVARD_SENSOR_ABI_VERSION) {
        m.error_ = "the sensor library " + m.origin_ + " has interface version " +
                   std::to_string(descriptor->abi_version) + ", expected " +
                   std::to_string(HALVARD_SENSOR_ABI_VERSION);
        return m;
    }
    m.descriptor_ = descriptor;
    m.handle_.get_deleter().shutdown = descriptor->shutdown;
    return m;
}

LoadedModule LoadedModule::Find(const std::filesystem::path& executableDir, const std::string& fileName) {
    // The search is done here, and only an absolute path reaches dlopen: a bare
    // name would let dlopen honour "." or empty elements of LD_LIBRARY_PATH,
    // and a library's constructors run as soon as it is loaded, before any
    // check of where it came from could refuse it.
    if (fileName.empty() || fileName.find('/') != std::string::npos || fileName == "." || fileName == "..") {
        LoadedModule m;
        m.origin_ = fileName;
        m.error_ = "the sensor library name " + fileName + " is not a plain file name";
        return m;
    }
    std::error_code ec;
    std::string searched;
    // Only an absolute executable directory is searched: a relative one would
    // be taken from the current directory.
    if (executableDir.is_absolute()) {
        for (const fs::path& dir : {executableDir, InstalledModuleDirectory(executableDir)}) {
            const auto candidate = dir / fileName;
            if (fs::is_regular_file(candidate, ec)) return Open(candidate);
            searched += dir.string() + ", ";
        }
    }
    if (const auto found = FindOnSystemPath(fileName)) return Open(*found);
    LoadedModule m;
    m.origin_ = fileName;
    m.error_ = "the sensor library " + fileName + " was found neither in " + searched + "nor on the system library path";
    return m;
}

std::filesystem::path LoadedModule::InstalledModuleDirectory(const std::filesystem::path& executableDir) {
    return (executableDir / "..").lexically_normal() / "lib" / "halvard";
}

}  // namespace sdk
