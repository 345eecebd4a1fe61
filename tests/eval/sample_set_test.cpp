// Which finger and impression each file of a set is, and which files are left out.
#include "eval/sample_set.h"

#include <gtest/gtest.h>

#include <fstream>

#include "finger_set.h"

namespace halvard::eval {
namespace {

// Makes any missing parent folders first, so a name such as alice/z.tiff lands in a subfolder,
// then writes one byte.
void Touch(const std::filesystem::path& path) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path) << "x";
}

// True when any problem text contains the file name, so the tests need not know a problem's exact
// wording.
bool Mentions(const std::vector<std::string>& problems, const std::string& file) {
    for (const auto& p : problems)
        if (p.find(file) != std::string::npos) return true;
    return false;
}

TEST(SampleSetTest, NamesAndSubfoldersGiveFingersInNaturalOrder) {
    eval_test::TempFolder dir("eval-names");
    // Finger 2 gets both 2_1 and 2_01, each impression 1; 3_0 and 3_x do not parse, so there is no
    // finger 3; the images under alice belong to finger alice.
    for (const char* name : {"12_3.png", "12_1.png", "2_1.bmp", "2_2.BMP", "a_b_2.tif", "notes.txt", "bad.png", "3_0.png",
                             "3_x.pgm", "2_01.png", "alice/z.tiff", "alice/a.png", "alice/readme.md"})
        Touch(dir.Path() / name);
    const SampleSet set = ScanSampleSet(dir.Path());

    // Natural order puts finger 2 before 12, which byte order would not.
    ASSERT_EQ(set.fingers.size(), 4u);
    EXPECT_EQ(set.fingers[0].name, "2");
    EXPECT_EQ(set.fingers[1].name, "12");
    EXPECT_EQ(set.fingers[2].name, "a_b");
    EXPECT_EQ(set.fingers[3].name, "alice");
    ASSERT_EQ(set.fingers[1].impressions.size(), 2u);
    EXPECT_EQ(set.fingers[1].impressions[0].path.filename(), "12_1.png");
    EXPECT_EQ(set.fingers[1].impressions[1].path.filename(), "12_3.png");
    EXPECT_EQ(set.fingers[1].impressions[1].impression, 2);  // numbered in order, gaps closed
    ASSERT_EQ(set.fingers[3].impressions.size(), 2u);
    // Subfolder images take their order from the file names, so a.png comes before z.tiff.
    EXPECT_EQ(set.fingers[3].impressions[0].path.filename(), "a.png");

    // Names that do not parse and a second impression 1 of finger 2 are named;
    // files that are not images are passed over.
    EXPECT_EQ(set.problems.size(), 4u);
    for (const char* file : {"bad.png", "3_0.png", "3_x.pgm"}) EXPECT_TRUE(Mentions(set.problems, file)) << file;
    // Either of the two impression-1 files of finger 2 may be the one named.
    EXPECT_TRUE(Mentions(set.problems, "2_01.png") || Mentions(set.problems, "2_1.bmp"));
    EXPECT_FALSE(Mentions(set.problems, "notes.txt"));
}

TEST(SampleSetTest, ParsesFvcNames) {
    struct Case {
        const char* stem;
        bool parses;
        const char* finger;
        int impression;
    };
    // The finger is the text before the last underscore, so a_b_12 keeps its inner one; an empty
    // side, no underscore, a sign or trailing letters fail.
    for (const Case& c : {Case{"101_1", true, "101", 1}, Case{"a_b_12", true, "a_b", 12}, Case{"1_", false, "", 0},
                          Case{"_1", false, "", 0}, Case{"7", false, "", 0}, Case{"7_-1", false, "", 0}, Case{"7_1a", false, "", 0}}) {
        const auto name = ParseSampleName(c.stem);
        ASSERT_EQ(name.has_value(), c.parses) << c.stem;
        if (!name) continue;
        EXPECT_EQ(name->finger, c.finger);
        EXPECT_EQ(name->impression, c.impression);
    }
    // Runs of digits compare by value, whether they stand alone or follow other text.
    EXPECT_TRUE(NaturalLess("a2", "a10"));
    EXPECT_FALSE(NaturalLess("a10", "a2"));
    EXPECT_TRUE(NaturalLess("1_2", "1_10"));
}

TEST(SampleSetTest, AFolderThatCannotBeListedIsAProblem) {
    // A folder that cannot be listed still returns: no fingers, and at least one problem.
    const SampleSet set = ScanSampleSet("/nonexistent/halvard-eval");
    EXPECT_TRUE(set.fingers.empty());
    EXPECT_FALSE(set.problems.empty());
}

}  // namespace
}  // namespace halvard::eval
