// Where each line of an output log starts, as byte offsets into the model's
// text. A line ends at "\n" (so "\r\n" and a lone "\n" each break the line
// once); the '\r' bytes stay in the text and are skipped when a line is shown.
//
// The index keeps 4 bytes per line: the low 32 bits of each start, plus the
// few line numbers at which the high bits step up, so a log may grow past
// 4 GiB. Appending at the end costs only the appended bytes; an edit in the
// middle moves the starts behind it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace platform::qt {

class LogLineIndex {
public:
    LogLineIndex() { Reset({}); }

    // The whole text was set.
    void Reset(std::string_view text);
    // [position, position + removed) of the old text was replaced by inserted.
    void Replaced(std::size_t position, std::size_t removed, std::string_view inserted);

    std::size_t LineCount() const { return low_.size(); }
    std::size_t LineStart(std::size_t line) const;
    // Where the line's text ends: at its "\n", or at the end of the text.
    std::size_t LineEnd(std::string_view text, std::size_t line) const;
    // The line that holds the byte offset (offsets past the end: the last line).
    std::size_t LineOf(std::size_t offset) const;
    // Bytes the index keeps, for memory accounting.
    std::size_t CapacityBytes() const;

private:
    void Append(std::size_t start);
    void RebuildFrom(std::size_t line, const std::vector<std::size_t>& starts);

    std::vector<std::uint32_t> low_;       // low 32 bits of each line's start
    std::vector<std::uint32_t> highSteps_;  // line numbers where the high bits grow by one (repeated for more)
};

}  // namespace platform::qt
