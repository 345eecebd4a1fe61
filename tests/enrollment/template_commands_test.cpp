// DeleteFile on every page.
#include <gtest/gtest.h>

#include <filesystem>

#include "resources/resource_ids.h"
#include "tests/enrollment/attunement_script.h"
#include "tests/enrollment/template_fixtures.h"
#include "tests/support/page_fixture.h"

namespace {

using namespace enrollment_test;
using pages::PageKind;
using testing_support::PageFixture;

constexpr char kFile[] = "QRV.bin";

TEST(DeleteFile, DeletesTheFileOrShowsFail) {
    enum class Before { File, Missing, Directory };
    for (PageKind kind : {PageKind::KV560, PageKind::Attunement, PageKind::HT420}) {
        for (Before before : {Before::File, Before::Missing, Before::Directory}) {
            // The trace value is the kind times ten plus the case, so a failure names both; for
            // example, Before::Directory adds 2.
            SCOPED_TRACE(static_cast<int>(kind) * 10 + static_cast<int>(before));
            PageFixture f(kind);
            f.Open();
            if (before == Before::File) WriteFile(kFile, Record("Ann", 1));
            if (before == Before::Directory) std::filesystem::create_directory(kFile);
            const std::string log = f.Log();
            f.Click(f.page->Ids().deleteFile);
            // Only an existing regular file is deleted without a box. A missing file and a
            // directory each show exactly one "FAIL !!!", the directory is kept, and in no case
            // does the log change.
            EXPECT_EQ(f.boxes.Texts(), before == Before::File ? std::vector<std::string>{}
                                                              : std::vector<std::string>{"FAIL !!!"});
            EXPECT_EQ(std::filesystem::exists(kFile), before == Before::Directory);
            EXPECT_EQ(f.Log(), log);
        }
    }
}

// The match is scored first so that the learning buttons are enabled before DeleteFile runs.
TEST(DeleteFile, OnTheAttunementPageEndsTheLearningCycleButKeepsTheMatch) {
    for (bool fileExists : {true, false}) {
        SCOPED_TRACE(fileExists);
        PageFixture f(PageKind::Attunement);
        AttunementScript::Install(f.fake);
        f.Open();
        WriteFile(kFile, Record("Ann", 1));
        f.fake.matchTemplate = [](const std::uint8_t*) { return 0; };
        f.Click(IDC_L_IDENTIFY);
        f.Click(IDC_ESTIMATE);
        ASSERT_TRUE(f.Enabled(IDC_LEARNING));
        // Removing the file beforehand checks that the cycle also ends when the deletion itself
        // fails.
        if (!fileExists) std::filesystem::remove(kFile);

        f.Click(IDC_L_DELETEFILE);
        EXPECT_FALSE(f.Enabled(IDC_ESTIMATE));
        EXPECT_FALSE(f.Enabled(IDC_LEARNING));
        // The identified record index and the probe copy stay as they were, so only the buttons
        // reflect the ended cycle.
        EXPECT_EQ(f.page->State().attunement.identifiedIndex, 0);
        EXPECT_NE(f.page->State().attunement.probeCopy, nullptr);
    }
}

}  // namespace
