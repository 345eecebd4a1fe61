// Files for the pages and the image display: a POSIX file descriptor owned by
// one object, whole-buffer reads and writes that survive interrupted and
// partial transfers, a write that replaces a file whole, and the system's
// text for a failure.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>

namespace platform {

class FileHandle {
public:
    FileHandle() = default;
    explicit FileHandle(int fd) : fd_(fd) {}
    ~FileHandle();
    FileHandle(FileHandle&& other) noexcept : fd_(other.Release()) {}
    FileHandle& operator=(FileHandle&& other) noexcept;
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;

    bool IsOpen() const { return fd_ >= 0; }
    int Get() const { return fd_; }
    // Closes the descriptor; returns 0 or the errno of a failed close.
    int Close();

private:
    int Release() noexcept;
    int fd_ = -1;
};

// Why a file could not be used.
enum class FileProblem { None, Missing, NotRegularFile, TooLarge, Io };

struct OpenedFile {
    FileHandle handle;
    std::uint64_t size = 0;
    FileProblem problem = FileProblem::None;
    int error = 0;  // errno when problem is Missing or Io
};

// Opens a regular file with the given open flags. Never blocks on a FIFO or a
// device: such a path is refused as NotRegularFile.
OpenedFile OpenRegularFile(const std::filesystem::path& file, int flags, unsigned mode = 0666);

// Reads until the span is full or the file ends; returns the number of bytes
// read, or -1 with errno set.
long long ReadFull(int fd, std::span<std::uint8_t> bytes, std::uint64_t offset);
// Writes the whole span unless the file system refuses; returns the number of
// bytes written (less than the span on failure, errno set).
std::size_t WriteFull(int fd, std::span<const std::uint8_t> bytes, std::uint64_t offset);

// Writes bytes to a temporary file beside target, then renames it over target,
// so readers see either the old file or the whole new one. Returns an error
// text with the system's reason when any step fails; the temporary file is
// removed then and target is left as it was.
std::optional<std::string> WriteFileAtomically(const std::filesystem::path& target,
                                               std::span<const std::uint8_t> bytes);

// The system's text for an errno value.
std::string ErrorText(int error);

}  // namespace platform
