/*
 * Keeps each line's start as a 32-bit low part plus a sorted list of the line numbers where the
 * high part steps up. Reset fills it from the whole text. Replaced keeps the lines in front of an
 * edit and passes the moved and new starts to RebuildFrom, which appends them one by one through
 * Append. LineStart joins both parts again, and LineOf searches those starts.
 */
#include "platform/qt/log_line_index.h"

#include <algorithm>
#include <stdexcept>

namespace platform::qt {

namespace {
constexpr int kLowBits = 32;
}

void LogLineIndex::Reset(std::string_view text) {
    low_.clear();
    highSteps_.clear();
    low_.shrink_to_fit();
    highSteps_.shrink_to_fit();
    Append(0);
    for (std::size_t i = text.find('\n'); i != std::string_view::npos; i = text.find('\n', i + 1)) Append(i + 1);
}

std::size_t LogLineIndex::LineStart(std::size_t line) const {
    const auto high = std::size_t(std::upper_bound(highSteps_.begin(), highSteps_.end(), line) - highSteps_.begin());
    return (high << kLowBits) | low_[line];
}

std::size_t LogLineIndex::LineEnd(std::string_view text, std::size_t line) const {
    // The line's "\n" sits one byte before the next line's start.
    if (line + 1 < LineCount()) return LineStart(line + 1) - 1;
    return text.size();
}

std::size_t LogLineIndex::LineOf(std::size_t offset) const {
    // The last line whose start is at or before offset.
    std::size_t first = 0, count = LineCount();
    while (count > 1) {
        const std::size_t half = count / 2;
        if (LineStart(first + half) <= offset) first += half, count -= half;
        else count = half;
    }
    return first;
}

std::size_t LogLineIndex::CapacityBytes() const {
    return (low_.capacity() + highSteps_.capacity()) * sizeof(std::uint32_t);
}

void LogLineIndex::Append(std::size_t start) {
    const std::size_t line = low_.size();
    // highSteps_ stores line numbers as 32-bit values.
    if (line > std::size_t(UINT32_MAX)) throw std::length_error("output log has too many lines");
    const std::size_t high = start >> kLowBits;
    const std::size_t previousHigh = line == 0 ? 0 : LineStart(line - 1) >> kLowBits;
    // One entry per boundary passed since the previous line, so a jump over several 4 GiB
    // boundaries is counted in full.
    for (std::size_t h = previousHigh; h < high; ++h) highSteps_.push_back(std::uint32_t(line));
    // Grown by a quarter, like the log's text, not doubled.
    if (low_.size() == low_.capacity()) low_.reserve(low_.capacity() + low_.capacity() / 4 + 64);
    low_.push_back(std::uint32_t(start));
}

void LogLineIndex::RebuildFrom(std::size_t line, const std::vector<std::size_t>& starts) {
    low_.resize(line);
    // Step entries for the dropped lines go; the appends below add back those the new starts need.
    highSteps_.erase(std::lower_bound(highSteps_.begin(), highSteps_.end(), line), highSteps_.end());
    for (std::size_t start : starts) Append(start);
}

void LogLineIndex::Replaced(std::size_t position, std::size_t removed, std::string_view inserted) {
    // Lines that start at or before position are unchanged. The starts behind
    // the removed bytes move by the size difference; the inserted bytes may
    // bring new starts.
    const std::size_t first = LineOf(position) + 1;
    const std::size_t oldEnd = position + removed;
    std::vector<std::size_t> tail;
    for (std::size_t i = inserted.find('\n'); i != std::string_view::npos; i = inserted.find('\n', i + 1))
        tail.push_back(position + i + 1);
    for (std::size_t line = first; line < LineCount(); ++line) {
        const std::size_t start = LineStart(line);
        // Example: text "ab\ncd\nef" (starts 0, 3, 6), with "b\nc" at 1 replaced by "X\nY\nZ":
        // tail gets 3 and 5 from the inserted text, start 3 is dropped, and 6 becomes 6 - 3 + 5 =
        // 8.
        if (start <= oldEnd) continue;  // its "\n" was removed
        tail.push_back(start - removed + inserted.size());
    }
    RebuildFrom(first, tail);
}

}  // namespace platform::qt
