// Small template files built byte by byte, independent of the code under test.
#pragma once

#include <sys/resource.h>

#include <csignal>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace enrollment_test {

using Bytes = std::vector<std::uint8_t>;

// One 512-byte record: the name's bytes (up to 12, zero-filled), then 500
// template bytes of the given value.
Bytes Record(std::string_view name, std::uint8_t templateByte);
Bytes Concat(std::initializer_list<Bytes> parts);
Bytes Filled(std::size_t count, std::uint8_t value);

void WriteFile(const std::filesystem::path& file, const Bytes& bytes);
Bytes ReadFile(const std::filesystem::path& file);

// Offsets at which two byte strings differ (the shorter one's length counts
// as a difference from there on).
std::vector<std::size_t> DifferingOffsets(const Bytes& a, const Bytes& b);

// Limits the size of files this process may write, so writes past the limit
// fail as on a full disk (works for root too, unlike file permissions).
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit previous_{};
    void (*previousHandler_)(int) = nullptr;
};

}  // namespace enrollment_test
