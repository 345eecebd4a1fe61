// The output log's line index against a plain scan of the text.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "platform/qt/log_line_index.h"

namespace {

using platform::qt::LogLineIndex;

std::vector<std::size_t> StartsOf(const LogLineIndex& index) {
    std::vector<std::size_t> starts;
    for (std::size_t line = 0; line < index.LineCount(); ++line) starts.push_back(index.LineStart(line));
    return starts;
}

TEST(LogLineIndex, LinesBreakAtEachNewlineOnly) {
    // "\r\n" and "\n" break once; a lone '\r' stays inside its line.
    const std::string text = "ab\r\ncd\ne\rf\n";
    LogLineIndex index;
    index.Reset(text);
    EXPECT_EQ(StartsOf(index), (std::vector<std::size_t>{0, 4, 7, 11}));
    EXPECT_EQ(index.LineEnd(text, 0), 3u);  // at its "\n"; the '\r' in front is skipped when shown
    EXPECT_EQ(index.LineEnd(text, 3), 11u);
    EXPECT_EQ(index.LineOf(0), 0u);
    EXPECT_EQ(index.LineOf(3), 0u);
    EXPECT_EQ(index.LineOf(4), 1u);
    EXPECT_EQ(index.LineOf(99), 3u);
}

TEST(LogLineIndex, EditsAnywhereMatchARebuiltIndex) {
    std::mt19937 random(11);
    const std::string pieces[] = {"a", "\r\n", "\n", "\r", "bc", "\r\r\n", "", "x\ny\nz"};
    std::string text;
    LogLineIndex index;
    for (int step = 0; step < 3000; ++step) {
        const std::size_t position = random() % (text.size() + 1);
        const std::size_t removed = random() % 3 == 0 ? random() % (text.size() - position + 1) % 6 : 0;
        const std::string inserted = pieces[random() % 8] + pieces[random() % 8];
        // Mostly appends at the end, as a log grows.
        const std::size_t at = random() % 2 == 0 ? text.size() : position;
        const std::size_t cut = at == text.size() ? 0 : removed;
        text.replace(at, cut, inserted);
        index.Replaced(at, cut, inserted);
        LogLineIndex rebuilt;
        rebuilt.Reset(text);
        ASSERT_EQ(StartsOf(index), StartsOf(rebuilt)) << "step " << step;
    }
}

TEST(LogLineIndex, StartsBeyondFourGibibytesKeepTheirHighBits) {
    // The index never reads the text: a log past 4 GiB is described by its edits.
    constexpr std::size_t kFourGiB = std::size_t(1) << 32;
    LogLineIndex index;
    index.Replaced(0, 0, "first\n");
    index.Replaced(kFourGiB - 3, 0, "ab\ncd\n");  // starts at 4 GiB and just past it
    index.Replaced(3 * kFourGiB, 0, "\n");         // a line longer than 4 GiB before it
    EXPECT_EQ(StartsOf(index), (std::vector<std::size_t>{0, 6, kFourGiB, kFourGiB + 3, 3 * kFourGiB + 1}));
    EXPECT_EQ(index.LineOf(kFourGiB + 2), 2u);
    EXPECT_EQ(index.LineOf(3 * kFourGiB), 3u);
    // An edit in front moves every later start across the boundary and back.
    index.Replaced(1, 0, std::string(10, '-'));
    EXPECT_EQ(StartsOf(index), (std::vector<std::size_t>{0, 16, kFourGiB + 10, kFourGiB + 13, 3 * kFourGiB + 11}));
    index.Replaced(1, 10, "");
    EXPECT_EQ(StartsOf(index), (std::vector<std::size_t>{0, 6, kFourGiB, kFourGiB + 3, 3 * kFourGiB + 1}));
}

}  // namespace
