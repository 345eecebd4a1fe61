// Impression names, the plan's order and collection.csv as written and read.
#include <gtest/gtest.h>

#include <variant>
#include <vector>

#include "collect/impression_slot.h"
#include "collect/manifest.h"

namespace {

using collect::CollectionPlan;
using collect::ImpressionSlot;
using collect::ManifestRow;

TEST(ImpressionNames, AreTheSetNamesEvaluationReads) {
    // A name is finger_impression, and the file adds .png.
    EXPECT_EQ(collect::ImpressionName({101, 3}), "101_3");
    EXPECT_EQ(collect::ImpressionFileName({7, 12}), "7_12.png");
    // png, bmp, tif, tiff and pgm count as images, with their case ignored. A .staged leftover and
    // .jpg do not, and neither does a bare "png".
    for (const char* name : {"1_1.png", "a.BMP", "x.tif", "x.TIFF", "s.pgm"}) EXPECT_TRUE(collect::IsImageFileName(name)) << name;
    for (const char* name : {"collection.csv", "png", ".101_1.png.staged", "notes.txt", "x.jpg"})
        EXPECT_FALSE(collect::IsImageFileName(name)) << name;
}

TEST(CollectionPlan, RunsFingerByFingerAndRefusesWhatCannotBeCollected) {
    const CollectionPlan plan{101, 2, 3};
    std::vector<ImpressionSlot> order;
    // After moves to the next impression and then to the next finger's first. Contains ends the
    // loop past the last finger.
    for (ImpressionSlot s = plan.First(); plan.Contains(s); s = plan.After(s)) order.push_back(s);
    EXPECT_EQ(order, (std::vector<ImpressionSlot>{{101, 1}, {101, 2}, {101, 3}, {102, 1}, {102, 2}, {102, 3}}));
    EXPECT_EQ(plan.Size(), 6);
    EXPECT_FALSE(plan.Contains({100, 1}));
    EXPECT_FALSE(plan.Contains({101, 4}));

    EXPECT_EQ(collect::PlanProblem(CollectionPlan{}), std::nullopt);  // FVC's 101, 8 impressions
    EXPECT_EQ(CollectionPlan{}.firstFinger, 101);
    EXPECT_EQ(CollectionPlan{}.impressionsPerFinger, 8);
    // Each of these has a problem: zero fingers, zero impressions, a negative first finger, or a
    // last finger beyond kMaxFingerNumber.
    for (const CollectionPlan& bad : {CollectionPlan{101, 0, 8}, CollectionPlan{101, 10, 0}, CollectionPlan{-1, 10, 8},
                                      CollectionPlan{collect::kMaxFingerNumber, 2, 8}})
        EXPECT_TRUE(collect::PlanProblem(bad)) << bad.firstFinger << " " << bad.fingers << " " << bad.impressionsPerFinger;
}

TEST(Manifest, ReadsBackWhatItWroteWhateverTheReaderIsCalled) {
    const std::vector<ManifestRow> rows{
        {{101, 1}, "2026-03-01 10:00:00", 78, 41, "simulated sensor", "Simulated area sensor 1 (model 603)"},
        {{101, 2}, "2026-03-01 10:00:02", 0, 0, "a \"quoted\", odd module", "=HYPERLINK(\"x\")"},
        {{102, 1}, "2026-03-01 10:00:05", 100, 82, "two\nlines", "-x"},
    };
    const std::string text = collect::ManifestText(rows);
    EXPECT_EQ(text.substr(0, text.find("\r\n")), "finger,impression,time,quality,minutiae,module,reader");
    auto parsed = collect::ParseManifest(text);
    ASSERT_TRUE(std::holds_alternative<std::vector<ManifestRow>>(parsed));
    const auto& back = std::get<std::vector<ManifestRow>>(parsed);
    ASSERT_EQ(back.size(), rows.size());
    EXPECT_EQ(back[0].reader, rows[0].reader);
    EXPECT_EQ(back[1].module, rows[1].module);
    // A field that opens with "=" is written with a leading apostrophe. It is read back with that
    // apostrophe, so writing it again adds nothing more.
    EXPECT_EQ(back[1].reader, "'" + rows[1].reader);  // kept from running as a formula, and stays so
    EXPECT_EQ(collect::ManifestText(back), text);  // rewriting what was read changes nothing
    // Quoting carries a newline inside a field through unchanged.
    EXPECT_EQ(back[2].module, "two\nlines");
    EXPECT_EQ(back[2].slot, (ImpressionSlot{102, 1}));
    EXPECT_EQ(back[2].quality, 100);
    EXPECT_EQ(back[2].minutiae, 82);
}

TEST(Manifest, TakesPlainLineEndsAndRowsInAnyOrder) {
    // LF line ends and a blank line are accepted. The rows come back sorted by slot, not in file
    // order.
    auto parsed = collect::ParseManifest(
        "finger,impression,time,quality,minutiae,module,reader\n102,1,t,5,6,m,r\n\n101,2,t,7,8,m,r\n");
    ASSERT_TRUE(std::holds_alternative<std::vector<ManifestRow>>(parsed));
    const auto& rows = std::get<std::vector<ManifestRow>>(parsed);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].slot, (ImpressionSlot{101, 2}));
    EXPECT_EQ(rows[1].slot, (ImpressionSlot{102, 1}));
}

TEST(Manifest, NamesTheLineOfWhatDoesNotRead) {
    const std::string header = "finger,impression,time,quality,minutiae,module,reader\r\n";
    struct Case {
        std::string text;
        int line;
        std::string words;
    };
    for (const auto& [text, line, words] : std::vector<Case>{
             {"", 1, "header"},
             {"finger,impression\r\n", 1, "header"},
             {header + "101,1,t,50,30,m\r\n", 2, "6 fields"},
             {header + "101,1,t,50,30,m,r\r\n101,x,t,50,30,m,r\r\n", 3, "does not read"},
             {header + "101,0,t,50,30,m,r\r\n", 2, "does not read"},
             {header + "101,1,t,101,30,m,r\r\n", 2, "quality"},
             {header + "101,1,t,50,-3,m,r\r\n", 2, "quality or minutiae"},
             {header + "101,1,t,50,30,m,\"r\r\n", 2, "quote"},
             {header + "101,1,t,50,30,m,r\r\n102,1,t,50,30,m,r\r\n101,1,t,50,30,m,r\r\n", 4, "101_1 is listed twice"},
         }) {
        auto parsed = collect::ParseManifest(text);
        ASSERT_TRUE(std::holds_alternative<collect::ManifestProblem>(parsed)) << text;
        const auto& problem = std::get<collect::ManifestProblem>(parsed);
        EXPECT_EQ(problem.line, line) << text;
        EXPECT_NE(problem.what.find(words), std::string::npos) << problem.what;
    }
}

}  // namespace
