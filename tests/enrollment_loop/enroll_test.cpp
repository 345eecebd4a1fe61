// Enroll and the user name entry rule.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "enrollment/template_file.h"
#include "resources/resource_ids.h"
#include "tests/capture/loop_scripts.h"
#include "tests/support/page_fixture.h"

namespace {

using loop_testing::InstallTemplateScript;
using pages::PageKind;
using testing_support::PageFixture;

// Tests that loop over these cover all three page kinds.
constexpr PageKind kAllPages[] = {PageKind::KV560, PageKind::Attunement, PageKind::HT420};
// The exact box texts the pages show; the trailing space is part of the first text.
const std::string kTooLong = "Your name is too long, the first 10 characters can be obtained. ";
const std::string kBadCharacter = "ERROR !!!";

std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Copies under the store's mutex and dereferences features, so the page must already hold feature
// bytes.
pages::FeatureBytes Features(PageFixture& f) {
    std::lock_guard lock(f.page->State().store.mutex);
    return *f.page->State().store.features;
}

pages::FeatureBytes TemplateCopy(PageFixture& f) {
    std::lock_guard lock(f.page->State().store.mutex);
    return *f.page->State().store.templateCopy;
}

std::string AsText(const pages::FeatureBytes& bytes) { return {bytes.begin(), bytes.end()}; }

// Opens the page and runs an enrollment that builds a template.
void OpenAndEnrollFinger(PageFixture& f) {
    f.Open();
    f.Click(f.page->Ids().getImage3);
    ASSERT_TRUE(f.WaitForLoop());
    ASSERT_TRUE(f.Enabled(f.page->Ids().enroll));
}

TEST(Enroll, AppendsTheNameAndTemplateThenResetsTheNameAndSwitchesButtons) {
    for (auto kind : kAllPages) {
        SCOPED_TRACE(static_cast<int>(kind));
        PageFixture f(kind);
        OpenAndEnrollFinger(f);
        f.Type(IDC_USERNAME, "Abcd");
        const std::string logBefore = f.Log();
        f.Click(f.page->Ids().enroll);
        const std::string record = ReadFile(enrollment::kTemplateFileName);
        const std::string templ = AsText(Features(f));
        // One record equals the typed name, zero-padded to 12 bytes, followed by the page's
        // features byte for byte.
        EXPECT_EQ(record, std::string("Abcd") + std::string(8, '\0') + templ);
        EXPECT_EQ(templ.substr(0, 400), std::string(400, '\xE7'));
        EXPECT_EQ(AsText(TemplateCopy(f)), templ);
        EXPECT_EQ(f.Log(), logBefore);  // a successful Enroll writes nothing to the log
        // After a successful Enroll the name edit is reset to "AAA", Enroll is disabled and both
        // finger buttons are enabled.
        EXPECT_EQ(f.Text(IDC_USERNAME), "AAA");
        EXPECT_FALSE(f.Enabled(f.page->Ids().enroll));
        EXPECT_TRUE(f.Enabled(IDC_STORE_FINGER));
        EXPECT_TRUE(f.Enabled(IDC_UPDATE_FINGER));
        EXPECT_TRUE(f.boxes.boxes.empty());

        // A second enrollment appends a second record behind the first.
        f.Click(f.page->Ids().getImage3);
        ASSERT_TRUE(f.WaitForLoop());
        f.Type(IDC_USERNAME, "Zed9");
        f.Click(f.page->Ids().enroll);
        const std::string file = ReadFile(enrollment::kTemplateFileName);
        // The second record starts at kRecordSize, and the first one is left unchanged.
        ASSERT_EQ(file.size(), 2 * enrollment::kRecordSize);
        EXPECT_EQ(file.substr(0, enrollment::kRecordSize), record);
        EXPECT_EQ(file.substr(enrollment::kRecordSize, 12), std::string("Zed9") + std::string(8, '\0'));
    }
}

// KV560 and HT420 keep the first 10 characters. Attunement refuses the long name, so the default
// "AAA" is written, zero-padded.
TEST(Enroll, LongNamesAreCutOnKV560AndHT420AndRefusedOnAttunement) {
    const std::vector<std::pair<PageKind, std::string>> cases{
        {PageKind::KV560, std::string("ABCDEFGHIJ") + std::string(2, '\0')},
        {PageKind::HT420, std::string("ABCDEFGHIJ") + std::string(2, '\0')},
        {PageKind::Attunement, std::string("AAA") + std::string(9, '\0')},
    };
    for (const auto& [kind, nameField] : cases) {
        SCOPED_TRACE(static_cast<int>(kind));
        PageFixture f(kind);
        OpenAndEnrollFinger(f);
        f.Type(IDC_USERNAME, "ABCDEFGHIJKLMN");
        EXPECT_EQ(f.boxes.Texts(), std::vector<std::string>{kTooLong});
        f.Click(f.page->Ids().enroll);
        EXPECT_EQ(ReadFile(enrollment::kTemplateFileName).substr(0, 12), nameField);
    }
}

// 501 is one byte more than the 500-byte template field. Enroll refuses it without a file and
// leaves the buttons and the name as they were.
TEST(Enroll, ATemplateLongerThanTheBufferIsRefusedAndNothingChanges) {
    PageFixture f(PageKind::KV560);
    auto templates = InstallTemplateScript(f, {});
    templates->builtLength = 501;
    OpenAndEnrollFinger(f);
    f.Type(IDC_USERNAME, "Abcd");
    f.Click(IDC_ENROLL);
    EXPECT_TRUE(f.Log().ends_with("Minutia Value = 42\r\nMinutiae is too large.\r\n")) << f.Log();
    EXPECT_FALSE(std::filesystem::exists(enrollment::kTemplateFileName));
    EXPECT_TRUE(f.Enabled(IDC_ENROLL));
    EXPECT_FALSE(f.Enabled(IDC_STORE_FINGER));
    EXPECT_EQ(f.Text(IDC_USERNAME), "Abcd");
}

// A directory stands where the template file should be. The log gains one "Enroll Error !!! " line
// that carries a reason, and the template copy stays empty.
TEST(Enroll, AFileThatCannotBeWrittenIsReportedAndNothingChanges) {
    for (auto kind : {PageKind::KV560, PageKind::Attunement}) {
        SCOPED_TRACE(static_cast<int>(kind));
        PageFixture f(kind);
        std::filesystem::create_directory(enrollment::kTemplateFileName);
        OpenAndEnrollFinger(f);
        f.Type(IDC_USERNAME, "Abcd");
        const std::string logBefore = f.Log();
        f.Click(f.page->Ids().enroll);
        ASSERT_TRUE(f.Log().starts_with(logBefore));
        const std::string added = f.Log().substr(logBefore.size());
        EXPECT_TRUE(added.starts_with("Enroll Error !!! ")) << added;
        EXPECT_TRUE(added.ends_with("\r\n")) << added;
        EXPECT_GT(added.size(), std::string("Enroll Error !!! \r\n").size());
        EXPECT_TRUE(std::filesystem::is_directory(enrollment::kTemplateFileName));
        EXPECT_EQ(TemplateCopy(f), pages::FeatureBytes{});
        EXPECT_EQ(f.Text(IDC_USERNAME), "Abcd");
        EXPECT_TRUE(f.Enabled(f.page->Ids().enroll));
        EXPECT_FALSE(f.Enabled(IDC_STORE_FINGER));
    }
}

struct NameCase {
    std::string typed;
    std::vector<std::string> boxes;
    std::string shown;  // the edit's text afterwards
};

// One box per fault. "ab-c d" has a hyphen and a space, so it shows two boxes, and each Latin-1
// byte counts as one fault. The edit and userName keep the text exactly as typed.
TEST(UserNameRule, KV560AndHT420WarnPerFaultAndKeepTheText) {
    const std::vector<NameCase> cases{
        {"Bob42", {}, "Bob42"},
        {"ab-c d", {kBadCharacter, kBadCharacter}, "ab-c d"},
        {"ABCDEFGHIJKLMN", {kTooLong}, "ABCDEFGHIJKLMN"},
        {"ABCDEFGHIJK-", {kTooLong, kBadCharacter}, "ABCDEFGHIJK-"},
        {"\xE9t\xE9", {kBadCharacter, kBadCharacter}, "\xE9t\xE9"},  // Latin-1 letters are not ASCII letters
    };
    for (auto kind : {PageKind::KV560, PageKind::HT420}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(c.typed);
            PageFixture f(kind);
            f.Open();
            f.Type(IDC_USERNAME, c.typed);
            EXPECT_EQ(f.boxes.Texts(), c.boxes);
            EXPECT_EQ(f.Text(IDC_USERNAME), c.shown);
            EXPECT_EQ(f.page->State().userName, c.typed);
        }
    }
}

// At most one box per entry, and a name that is too long takes precedence over bad characters
// ("ABCDEFGHIJK-" shows only the length box). Ten characters are accepted and eleven are refused.
// A refused entry restores the last accepted name.
TEST(UserNameRule, AttunementRefusesWithOneBoxAndRestoresTheLastAcceptedName) {
    PageFixture f(PageKind::Attunement);
    f.Open();
    const std::vector<NameCase> steps{
        {"Bob", {}, "Bob"},
        {"Bo-b", {kBadCharacter}, "Bob"},
        {"a-b-c", {kBadCharacter}, "Bob"},
        {"ABCDEFGHIJK", {kTooLong}, "Bob"},
        {"ABCDEFGHIJK-", {kTooLong}, "Bob"},
        {"ABCDEFGHIJ", {}, "ABCDEFGHIJ"},
        {"X y", {kBadCharacter}, "ABCDEFGHIJ"},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.typed);
        // The fixture is shared across the steps, so earlier boxes are cleared before each one.
        f.boxes.boxes.clear();
        f.Type(IDC_USERNAME, step.typed);
        EXPECT_EQ(f.boxes.Texts(), step.boxes);
        EXPECT_EQ(f.Text(IDC_USERNAME), step.shown);
        EXPECT_EQ(f.page->State().lastAcceptedName, step.shown);
    }
}

}  // namespace
