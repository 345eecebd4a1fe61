// The Attunement page's learning cycle: Identify, Estimate, Learning, and what
// Learning writes into the template file.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

#include "enrollment/attunement_learning.h"
#include "enrollment/template_file.h"
#include "resources/resource_ids.h"
#include "tests/enrollment/attunement_script.h"
#include "tests/enrollment/template_fixtures.h"
#include "tests/support/page_fixture.h"

namespace {

using namespace enrollment_test;
using pages::PageKind;
using testing_support::PageFixture;

// The template file the page reads and rewrites, in the working directory.
constexpr char kFile[] = "QRV.bin";

// An opened Attunement page with the scripted learning functions, three
// stored records, and a library that matches the record whose template byte
// is `matching`.
class LearningPage {
public:
    // Install must run before Open, because the page collects the learning functions while
    // opening.
    LearningPage() {
        AttunementScript::Install(f.fake);
        f.Open();
        // A record matches only if its first template byte equals `matching`. The value is read at
        // each call, so tests can change it between identifies.
        f.fake.matchTemplate = [this](const std::uint8_t* t) { return t[0] == matching ? 0 : -1; };
        WriteFile(kFile, stored);
        auto& store = f.page->State().store;
        // The feature buffer is shared page state guarded by the store's mutex. Filling it with
        // 0x42 makes the probe that reaches Learn easy to recognise.
        std::lock_guard lock(store.mutex);
        store.features->fill(0x42);
    }
    // Identify, matching the record with this template byte, then Estimate.
    void IdentifyAndEstimate(std::uint8_t templateByte) {
        matching = templateByte;
        f.Click(IDC_L_IDENTIFY);
        f.Click(IDC_ESTIMATE);
    }
    const pages::AttunementState& State() { return f.page->State().attunement; }
    // What every finished or failed cycle must leave behind: Estimate and Learning disabled, no
    // identified index or score, and no probe copy.
    void ExpectCycleEnded() {
        EXPECT_FALSE(f.Enabled(IDC_ESTIMATE));
        EXPECT_FALSE(f.Enabled(IDC_LEARNING));
        EXPECT_EQ(State().identifiedIndex, -1);
        EXPECT_EQ(State().identifiedScore, -1);
        EXPECT_EQ(State().probeCopy, nullptr);
        EXPECT_EQ(State().probeCopySize, 0);
    }

    PageFixture f{PageKind::Attunement};
    // Three records with template bytes 1, 2 and 3, at record indices 0, 1 and 2.
    const Bytes stored = Concat({Record("Ann", 1), Record("Bob", 2), Record("Cy", 3)});
    std::uint8_t matching = 0;
};

TEST(AttunementLearning, LearningRewritesOnlyTheMatchedTemplateWithTheLearnedProbe) {
    LearningPage p;
    EXPECT_FALSE(p.f.Enabled(IDC_ESTIMATE));
    // Byte 3 matches the third record, index 2.
    p.matching = 3;
    p.f.Click(IDC_L_IDENTIFY);
    EXPECT_TRUE(p.f.Enabled(IDC_ESTIMATE));
    EXPECT_FALSE(p.f.Enabled(IDC_LEARNING));

    p.f.Click(IDC_ESTIMATE);
    // Estimate receives the score the library gave for the match.
    EXPECT_EQ(AttunementScript::scoreSeen, p.f.fake.matchScore);
    EXPECT_FALSE(p.f.Enabled(IDC_ESTIMATE));
    EXPECT_TRUE(p.f.Enabled(IDC_LEARNING));
    EXPECT_EQ(p.State().identifiedIndex, 2);  // Estimate keeps the match it advised on

    const std::string logBefore = p.f.Log();
    p.f.Click(IDC_LEARNING);
    // Learn gets the matched record's stored template (500 bytes of 3) and the captured probe (500
    // bytes of 0x42).
    EXPECT_EQ(AttunementScript::storedSeen, Bytes(500, 3));
    EXPECT_EQ(AttunementScript::probeSeen, Bytes(500, 0x42));

    const Bytes after = ReadFile(kFile);
    const auto changed = DifferingOffsets(p.stored, after);
    // With 512-byte records, index 2 starts at 1024, and its 500-byte template runs from 1024 + 12
    // = 1036 to 1535. Only those bytes change, and they become learnedByte, not the 0xAA that
    // Learn leaves in the work buffer.
    ASSERT_EQ(changed.size(), 500u);
    EXPECT_EQ(changed.front(), 1036u);
    EXPECT_EQ(changed.back(), 1535u);
    EXPECT_EQ(Bytes(after.begin() + 1036, after.end()), Bytes(500, AttunementScript::learnedByte));
    // A successful learning adds nothing to the log.
    EXPECT_EQ(p.f.Log(), logBefore);
    p.ExpectCycleEnded();
}

TEST(AttunementLearning, AnEstimateThatDoesNotAdviseForgetsTheMatch) {
    struct Case {
        std::int32_t result, advice;
    };
    // One case succeeds but gives no advice, the other advises but fails; both must end the cycle.
    for (const Case& c : {Case{0, 0}, Case{-1, 1}}) {
        SCOPED_TRACE(std::to_string(c.result) + "/" + std::to_string(c.advice));
        LearningPage p;
        AttunementScript::estimateResult = c.result;
        AttunementScript::advice = c.advice;
        const std::string logBefore = p.f.Log();
        p.IdentifyAndEstimate(2);
        EXPECT_EQ(AttunementScript::estimateCalls, 1);
        // Identifying with byte 2 tries Ann and then matches Bob, so two score lines appear.
        EXPECT_EQ(p.f.Log(), logBefore + "Score Value = 77\r\nScore Value = 77\r\n");  // Estimate adds nothing
        p.ExpectCycleEnded();
    }
}

TEST(AttunementLearning, EveryFailureLeavesTheFileAndEndsTheCycle) {
    struct Case {
        const char* what;
        std::function<void(LearningPage&)> arrange;  // after Estimate advised
        std::string line;
        int learnCalls;
    };
    // File problems are caught before the library call (learnCalls 0), while a library failure or
    // an oversized result comes after it (learnCalls 1). Cutting the file at 512 removes Bob's
    // whole record; cutting at 612 keeps his name but only 88 template bytes.
    const std::vector<Case> cases{
        {"file removed", [](LearningPage&) { std::filesystem::remove(kFile); },
         "Fingerprint database is disappeared !!! \r\n", 0},
        {"file replaced by a directory",
         [](LearningPage&) {
             std::filesystem::remove(kFile);
             std::filesystem::create_directory(kFile);
         },
         "Fingerprint database is disappeared !!! \r\nTemplate file QRV.bin cannot be opened: it is not a regular file\r\n",
         0},
        {"file cut before the record", [](LearningPage&) { ASSERT_EQ(::truncate(kFile, 512), 0); },
         "Read User Name Fail! \r\n", 0},
        {"file cut inside the template", [](LearningPage&) { ASSERT_EQ(::truncate(kFile, 512 + 100), 0); },
         "Update feature to database fail! \r\n", 0},
        {"library fails", [](LearningPage&) { AttunementScript::learnResult = -1; }, "Learning fail !!! \r\n", 1},
        {"library fails and says why",
         [](LearningPage&) {
             AttunementScript::learnResult = -1;
             AttunementScript::learnText = "the templates do not agree";
         },
         "Learning fail !!! \r\n  reader: the templates do not agree\r\n", 1},
        {"learned length too long", [](LearningPage&) { AttunementScript::learnedLength = 501; },
         "Minutiae is too large. \n", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LearningPage p;
        p.IdentifyAndEstimate(2);
        ASSERT_TRUE(p.f.Enabled(IDC_LEARNING));
        c.arrange(p);
        // The file contents are compared only when a regular file is still there to read.
        const bool isFile = std::filesystem::is_regular_file(kFile);
        const Bytes before = isFile ? ReadFile(kFile) : Bytes{};
        const std::string logBefore = p.f.Log();
        p.f.Click(IDC_LEARNING);
        EXPECT_EQ(p.f.Log(), logBefore + c.line);
        EXPECT_EQ(AttunementScript::learnCalls, c.learnCalls);
        if (isFile) {
            EXPECT_EQ(ReadFile(kFile), before);
        }
        p.ExpectCycleEnded();
    }
}

TEST(AttunementLearning, AMissRightAfterOpeningLeavesNoRecordToLearn) {
    LearningPage p;
    // Nothing matches right after opening, so no match score reaches Estimate and no record is
    // remembered; Learning is still offered.
    p.IdentifyAndEstimate(9);  // no record matches
    EXPECT_EQ(AttunementScript::scoreSeen, 0);
    ASSERT_TRUE(p.f.Enabled(IDC_LEARNING));
    const std::string logBefore = p.f.Log();
    p.f.Click(IDC_LEARNING);
    EXPECT_EQ(p.f.Log(), logBefore + "Index to identified user fail! \r\n");
    EXPECT_EQ(ReadFile(kFile), p.stored);
    p.ExpectCycleEnded();
}

TEST(AttunementLearning, WithoutTheLibraryFunctionsNothingIsCalledAndTheLogSaysWhy) {
    // Without AttunementScript::Install the entry table gets no functions, so estimate stays null.
    PageFixture f(PageKind::Attunement);  // the fake hands out no learning functions
    f.Open();
    ASSERT_EQ(f.page->State().attunement.estimate, nullptr);
    WriteFile(kFile, Record("Ann", 1));
    f.fake.matchTemplate = [](const std::uint8_t*) { return 0; };
    const std::string unavailable = "Attunement functions are not available in this version of SDK\r\n";

    std::string log = f.Log();
    f.Click(IDC_L_IDENTIFY);
    // Identify still matches and shows the name, but it logs that the functions are missing and
    // does not offer Estimate.
    EXPECT_EQ(f.Log(), log + "Score Value = 77\r\n" + unavailable);
    EXPECT_EQ(f.Text(IDC_USERNAME), "Ann");
    EXPECT_FALSE(f.Enabled(IDC_ESTIMATE));  // Estimate is not offered

    // The handlers themselves never call through a missing function.
    for (auto handler : {&enrollment::OnEstimate, &enrollment::OnLearning}) {
        log = f.Log();
        handler(*f.page);
        EXPECT_EQ(f.Log(), log + unavailable);
        EXPECT_FALSE(f.Enabled(IDC_ESTIMATE));
        EXPECT_FALSE(f.Enabled(IDC_LEARNING));
        EXPECT_EQ(f.page->State().attunement.identifiedIndex, -1);
    }
    EXPECT_EQ(ReadFile(kFile), Record("Ann", 1));
}

}  // namespace

namespace {

TEST(AttunementLearning, RefusesToWriteIntoARecordThatChangedSinceIdentify) {
    LearningPage p;
    p.IdentifyAndEstimate(2);  // Bob, record 1
    ASSERT_TRUE(p.f.Enabled(IDC_LEARNING));
    // Another page deleted the file and enrolled other fingers meanwhile.
    const Bytes replaced = Concat({Record("Ann", 1), Record("Dan", 7), Record("Cy", 3)});
    WriteFile(kFile, replaced);

    p.f.Click(IDC_LEARNING);
    // Learning compares the remembered record with the file before it writes. Here it refuses,
    // leaves the replaced file untouched and forgets the record.
    EXPECT_TRUE(p.f.Log().ends_with("Identified user has changed in the database, identify again !!! \r\n"));
    EXPECT_EQ(ReadFile(kFile), replaced);
    p.ExpectCycleEnded();
    EXPECT_TRUE(p.State().identifiedRecord.empty());
}

}  // namespace
