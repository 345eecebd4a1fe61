/*
 * Owns one POSIX descriptor and closes it exactly once. A path is opened only if it is a regular
 * file, and the failure is sorted into a problem kind. Byte ranges are read and written at
 * absolute offsets, retrying on EINTR until done, at end of file or on error.
 */
#include "enrollment/file_handle.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace enrollment {

FileHandle::~FileHandle() { Close(); }

// The current descriptor is closed before taking the other's; self-assignment changes nothing.
FileHandle& FileHandle::operator=(FileHandle&& other) noexcept {
    if (this != &other) {
        Close();
        fd_ = other.Release();
    }
    return *this;
}

// Returns 0 when nothing was open or close succeeded, otherwise the errno value.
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
        // ENOENT gives Missing, EISDIR gives NotRegularFile, and any other errno gives Io.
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
    // The errno was saved above, before this reset closes the descriptor, so the close cannot
    // overwrite it. The caller never gets an open handle together with a problem.
    if (opened.problem != FileProblem::None) opened.handle = FileHandle();
    return opened;
}

// Returns the count read, which is shorter than requested only at end of file, or -1 on an error
// other than EINTR.
long long ReadFull(int fd, std::span<std::uint8_t> bytes, std::uint64_t offset) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::pread(fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(offset + done));
        if (n < 0) {
            if (errno == EINTR) continue;
            return -1;
        }
        if (n == 0) break;  // end of file
        done += static_cast<std::size_t>(n);
    }
    return static_cast<long long>(done);
}

// Returns the count written; a short count means failure, with the reason in errno. A zero-byte
// write is reported as ENOSPC so the loop cannot spin.
std::size_t WriteFull(int fd, std::span<const std::uint8_t> bytes, std::uint64_t offset) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::pwrite(fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(offset + done));
        if (n < 0) {
            if (errno == EINTR) continue;
            break;
        }
        if (n == 0) {
            errno = ENOSPC;
            break;
        }
        done += static_cast<std::size_t>(n);
    }
    return done;
}

// The message comes from the standard generic category for that errno value.
std::string ErrorText(int error) { return std::generic_category().message(error); }

}  // namespace enrollment
