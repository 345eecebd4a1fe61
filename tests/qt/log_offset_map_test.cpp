// The log's byte offsets against what the document shows.
#include <gtest/gtest.h>

#include <string>

#include "platform/qt/log_offset_map.h"

namespace {

using platform::qt::LogOffsetMap;

// "ab\r\ncd\ne\rf" is shown as "ab\ncd\nef".
constexpr std::string_view kText = "ab\r\ncd\ne\rf";

TEST(LogOffsetMap, ModelOffsetsMapToShownPositions) {
    struct Case {
        std::size_t offset, shown;
    };
    const Case cases[] = {{0, 0}, {2, 2}, {3, 2}, {4, 3}, {6, 5}, {7, 6}, {8, 7}, {9, 7}, {10, 8}, {99, 8}};
    LogOffsetMap map;
    // Asked in a scattered order, so the checkpoint moves both ways.
    for (int pass = 0; pass < 2; ++pass)
        for (const Case& c : cases) EXPECT_EQ(map.ToDocument(kText, c.offset), c.shown) << "offset " << c.offset;
    for (auto it = std::rbegin(cases); it != std::rend(cases); ++it)
        EXPECT_EQ(map.ToDocument(kText, it->offset), it->shown) << "offset " << it->offset;
}

TEST(LogOffsetMap, ShownPositionsMapToTheOffsetInFrontOfAReturn) {
    struct Case {
        std::size_t shown, offset;
    };
    // The end of "ab" is in front of its "\r\n"; the end of "e" in front of its lone "\r".
    const Case cases[] = {{0, 0}, {2, 2}, {3, 4}, {5, 6}, {6, 7}, {7, 8}, {8, 10}};
    LogOffsetMap map;
    for (const Case& c : cases) EXPECT_EQ(map.ToModel(kText, c.shown), c.offset) << "shown " << c.shown;
    for (auto it = std::rbegin(cases); it != std::rend(cases); ++it)
        EXPECT_EQ(map.ToModel(kText, it->shown), it->offset) << "shown " << it->shown;
}

TEST(LogOffsetMap, AChangeInFrontOfTheCheckpointIsNotWalkedFrom) {
    LogOffsetMap map;
    EXPECT_EQ(map.ToDocument("ab\r\ncd\r\nef", 10), 8u);
    // "\r\ncd\r" (offsets 2..7) replaced by "X": the checkpoint at 10 is stale.
    const std::string newText = "abX\nef";
    map.ChangedFrom(2);
    EXPECT_EQ(map.ToDocument(newText, 3), 3u);
    EXPECT_EQ(map.ToDocument(newText, newText.size()), 6u);
    // A change behind the checkpoint keeps it.
    map.ChangedFrom(6);
    EXPECT_EQ(map.ToModel(newText + "\r\n", 7), 8u);
}

}  // namespace
