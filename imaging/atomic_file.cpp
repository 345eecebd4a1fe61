#include "imaging/atomic_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <system_error>

namespace imaging {
namespace {

std::string Reason(int error) { return std::generic_category().message(error); }

std::string Failure(std::string_view what, const std::filesystem::path& target, int error) {
    return std::string(what) + " " + target.string() + ": " + Reason(error);
}

// A file descriptor that is closed when it goes out of scope; Close() reports
// the close's own failure (a full disk can show up only there).
class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    ~FileDescriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    int Get() const { return fd_; }
    // 0, or the errno of a failed close.
    int Close() {
        const int fd = fd_;
        fd_ = -1;
        return ::close(fd) == 0 ? 0 : errno;
    }

private:
    int fd_;
};

// Removes the temporary file unless it was renamed into place.
class TemporaryName {
public:
    explicit TemporaryName(std::filesystem::path path) : path_(std::move(path)) {}
    TemporaryName(const TemporaryName&) = delete;
    TemporaryName& operator=(const TemporaryName&) = delete;
    ~TemporaryName() {
        if (!committed_) ::unlink(path_.c_str());
    }
    const std::filesystem::path& Path() const { return path_; }
    void Commit() { committed_ = true; }

private:
    std::filesystem::path path_;
    bool committed_ = false;
};

// A name no other writer in this process or another one picks: pid and a counter.
std::filesystem::path TemporaryPathBeside(const std::filesystem::path& target) {
    static std::atomic<unsigned> counter{0};
    const std::string name = "." + target.filename().string() + "." + std::to_string(::getpid()) + "." +
                             std::to_string(counter.fetch_add(1)) + ".tmp";
    return target.parent_path() / name;
}

// 0, or the errno of the failed write; writes everything despite short writes and signals.
int WriteAll(int fd, std::span<const std::uint8_t> bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        if (written == 0) return EIO;  // no progress and no reason: do not spin
        bytes = bytes.subspan(static_cast<std::size_t>(written));
    }
    return 0;
}

}  // namespace

std::optional<std::string> WriteFileAtomically(const std::filesystem::path& target,
                                               std::span<const std::uint8_t> bytes) {
    if (target.filename().empty()) return "cannot write " + target.string() + ": no file name";
    TemporaryName temporary(TemporaryPathBeside(target));
    FileDescriptor file(::open(temporary.Path().c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
    if (file.Get() < 0) return Failure("cannot create", target, errno);
    if (const int error = WriteAll(file.Get(), bytes)) return Failure("cannot write", target, error);
    if (const int error = file.Close()) return Failure("cannot write", target, error);
    if (::rename(temporary.Path().c_str(), target.c_str()) != 0) return Failure("cannot replace", target, errno);
    temporary.Commit();
    return std::nullopt;
}

}  // namespace imaging
