/*
 * Builds and inspects template-file fixtures with plain byte vectors and standard streams, without
 * the code under test. Records are 512 bytes: a name field of up to 12 bytes, then 500 template
 * bytes. FileSizeLimit lowers the soft RLIMIT_FSIZE and ignores SIGXFSZ for its lifetime, and its
 * destructor restores both.
 */
#include "tests/enrollment/template_fixtures.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace enrollment_test {

// A name longer than 12 bytes is cut, and a 12-byte name has no terminating zero.
Bytes Record(std::string_view name, std::uint8_t templateByte) {
    Bytes record(512, 0);
    std::copy_n(name.begin(), std::min<std::size_t>(name.size(), 12), record.begin());
    std::fill(record.begin() + 12, record.end(), templateByte);
    return record;
}

Bytes Concat(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}

Bytes Filled(std::size_t count, std::uint8_t value) { return Bytes(count, value); }

void WriteFile(const std::filesystem::path& file, const Bytes& bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // Only a failed write throws. ReadFile of a missing file yields an empty vector, because the
    // unopened stream gives equal iterators.
    if (!out.flush()) throw std::runtime_error("cannot write fixture " + file.string());
}

Bytes ReadFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Differences are counted up to the longer length. For example, "abc" against "abcde" gives
// offsets 3 and 4.
std::vector<std::size_t> DifferingOffsets(const Bytes& a, const Bytes& b) {
    std::vector<std::size_t> offsets;
    for (std::size_t i = 0; i < std::max(a.size(), b.size()); ++i)
        if (i >= a.size() || i >= b.size() || a[i] != b[i]) offsets.push_back(i);
    return offsets;
}

FileSizeLimit::FileSizeLimit(rlim_t bytes) {
    ::getrlimit(RLIMIT_FSIZE, &previous_);
    // Past the limit the kernel also raises SIGXFSZ, which would end the test.
    previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
    // Only the soft limit changes. The hard limit stays, so the destructor can raise the soft
    // limit back.
    rlimit limit = previous_;
    limit.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &limit);
}

FileSizeLimit::~FileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &previous_);
    std::signal(SIGXFSZ, previousHandler_);
}

}  // namespace enrollment_test
