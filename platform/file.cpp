/*
 * Thin POSIX wrappers. FileHandle owns one descriptor and closes it once. OpenRegularFile keeps a
 * descriptor only when it names a regular file. ReadFull and WriteFull repeat pread and pwrite
 * until the span is done. WriteFileAtomically writes a hidden file beside the target, closes it
 * and renames it over the target. Errors travel as errno values, which ErrorText turns into text.
 */
#include "platform/file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <system_error>

namespace platform {

FileHandle::~FileHandle() { Close(); }

// Closes the current descriptor before taking the other one's; the self check keeps a handle from
// closing the descriptor it is about to take.
FileHandle& FileHandle::operator=(FileHandle&& other) noexcept {
    if (this != &other) {
        Close();
        fd_ = other.Release();
    }
    return *this;
}

int FileHandle::Close() {
    if (fd_ < 0) return 0;
    // Linux releases the descriptor even when close reports an error, so it
    // must not be closed again.
    const int result = ::close(fd_);
    fd_ = -1;
    return result == 0 ? 0 : errno;
}

int FileHandle::Release() noexcept {
    const int fd = fd_;
    fd_ = -1;
    return fd;
}

OpenedFile OpenRegularFile(const std::filesystem::path& file, int flags, unsigned mode) {
    OpenedFile opened;
    // O_NONBLOCK keeps a FIFO of that name from blocking the GUI thread; it
    // has no effect on regular files.
    const int fd = ::open(file.c_str(), flags | O_CLOEXEC | O_NONBLOCK, mode);
    if (fd < 0) {
        opened.error = errno;
        // A missing path and a directory are told apart; every other errno becomes Io.
        opened.problem = errno == ENOENT ? FileProblem::Missing
                         : errno == EISDIR ? FileProblem::NotRegularFile
                                           : FileProblem::Io;
        return opened;
    }
    opened.handle = FileHandle(fd);
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        opened.error = errno;
        opened.problem = FileProblem::Io;
    } else if (!S_ISREG(info.st_mode)) {
        opened.problem = FileProblem::NotRegularFile;
    } else {
        opened.size = static_cast<std::uint64_t>(info.st_size);
    }
    // On any problem the descriptor is closed and the handle comes back empty, so a caller gets a
    // handle only for a regular file.
    if (opened.problem != FileProblem::None) opened.handle = FileHandle();
    return opened;
}

long long ReadFull(int fd, std::span<std::uint8_t> bytes, std::uint64_t offset) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::pread(fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(offset + done));
        if (n < 0) {
            if (errno == EINTR) continue;
            return -1;
        }
        // A read comes up short only at end of file: the count returned can be below the span
        // size, while -1 means a read error.
        if (n == 0) break;  // end of file
        done += static_cast<std::size_t>(n);
    }
    return static_cast<long long>(done);
}

std::size_t WriteFull(int fd, std::span<const std::uint8_t> bytes, std::uint64_t offset) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::pwrite(fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(offset + done));
        if (n < 0) {
            if (errno == EINTR) continue;
            break;
        }
        // A pwrite that writes nothing would loop forever; errno is set so the caller's message
        // has a cause.
        if (n == 0) {
            errno = ENOSPC;
            break;
        }
        done += static_cast<std::size_t>(n);
    }
    return done;
}

std::string ErrorText(int error) { return std::generic_category().message(error); }

namespace {

std::string Failure(std::string_view what, const std::filesystem::path& target, int error) {
    return std::string(what) + " " + target.string() + ": " + ErrorText(error);
}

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
    // For a target "/logs/a.txt" in process 1234, the first name is "/logs/.a.txt.1234.0.tmp".
    const std::string name = "." + target.filename().string() + "." + std::to_string(::getpid()) + "." +
                             std::to_string(counter.fetch_add(1)) + ".tmp";
    // Kept in the target's directory so that rename stays on one file system.
    return target.parent_path() / name;
}

}  // namespace

std::optional<std::string> WriteFileAtomically(const std::filesystem::path& target,
                                               std::span<const std::uint8_t> bytes) {
    if (target.filename().empty()) return "cannot write " + target.string() + ": no file name";
    TemporaryName temporary(TemporaryPathBeside(target));
    // O_EXCL fails rather than open a file already there under that name. file is declared after
    // temporary, so it is closed before the name is unlinked.
    FileHandle file(::open(temporary.Path().c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
    if (!file.IsOpen()) return Failure("cannot create", target, errno);
    if (WriteFull(file.Get(), bytes, 0) != bytes.size()) return Failure("cannot write", target, errno);
    // A full disk can show up only when the file is closed.
    if (const int error = file.Close()) return Failure("cannot write", target, error);
    // rename replaces the target in one step; until it succeeds the old file stays as it was.
    if (::rename(temporary.Path().c_str(), target.c_str()) != 0) return Failure("cannot replace", target, errno);
    temporary.Commit();
    return std::nullopt;
}

}  // namespace platform
