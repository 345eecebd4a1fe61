// A folder that is a file system of its own for the failure cases of
// writing: a tmpfs of a few kilobytes that fills up, which can be made
// read-only once something was written to it. Mounting needs root; without
// it Mounted() is false and the case is skipped.
#pragma once

#include <sys/mount.h>
#include <sys/statvfs.h>

#include <cstdint>
#include <filesystem>
#include <string>

namespace collect_test {

class SmallFileSystem {
public:
    SmallFileSystem(std::filesystem::path dir, std::size_t kilobytes)
        : dir_(std::move(dir)), options_("size=" + std::to_string(kilobytes) + "k") {
        std::filesystem::create_directories(dir_);
        mounted_ = ::mount("tmpfs", dir_.c_str(), "tmpfs", 0, options_.c_str()) == 0;
    }
    ~SmallFileSystem() {
        if (mounted_) ::umount(dir_.c_str());
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
    }
    SmallFileSystem(const SmallFileSystem&) = delete;
    SmallFileSystem& operator=(const SmallFileSystem&) = delete;

    bool Mounted() const { return mounted_; }
    const std::filesystem::path& Path() const { return dir_; }
    bool MakeReadOnly() {
        return ::mount("tmpfs", dir_.c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY, options_.c_str()) == 0;
    }
    std::uint64_t FreeBytes() const {
        struct statvfs info {};
        return ::statvfs(dir_.c_str(), &info) == 0 ? std::uint64_t(info.f_bavail) * info.f_bsize : 0;
    }
    static constexpr std::uint64_t kPage = 4096;  // tmpfs hands out whole pages

private:
    std::filesystem::path dir_;
    std::string options_;
    bool mounted_ = false;
};

}  // namespace collect_test
