// A page's sensor set-up, activation and teardown against the scripted library.
#include <gtest/gtest.h>

#include <cstring>

#include "imaging/image_display.h"
#include "resources/resource_ids.h"
#include "tests/support/page_fixture.h"

namespace {

using pages::PageKind;
using testing_support::FakeSensorLibrary;
using testing_support::PageFixture;

// The expected calls show set-up selecting model 603, calling code 666, opening the sensor and
// calling 603 with 3; activation then selects 603 again. The open succeeds, so no message box
// appears.
TEST(PageSetUp, KV560LogsVersionAndHeadingAndPresetsFields) {
    PageFixture f(PageKind::KV560);
    f.Open();
    EXPECT_EQ(f.Log(), "SDK Version = 1 . 2\r\nCorvane Technology Inc.\r\n");
    EXPECT_TRUE(f.boxes.boxes.empty());
    const std::vector<std::string> expected{
        "QRVHT330SetMode(999, 1, 603)", "QRVHT330SetMode(666, 1, ptr)", "SensorOpen()",
        "QRVHT330SetMode(603, 3, ptr)", "QRVHT330SetMode(999, 1, 603)"};  // the last: activation
    EXPECT_EQ(f.fake.Calls(), expected);
    EXPECT_EQ(f.Text(IDC_STEUP_VALUE), "0");
    EXPECT_EQ(f.Text(IDC_USERNAME), "AAA");
    EXPECT_EQ(f.Text(IDC_PASSWORD), "7350");
    EXPECT_EQ(f.Text(IDC_FINGERID), "0");
    EXPECT_EQ(f.Text(IDC_BLINK_PERIOD), "2000");
    EXPECT_EQ(f.Text(IDC_BLINK_TIME), "200");
    // The image size comes from the library, and the display is created with that same size.
    EXPECT_EQ(f.page->State().imageWidth, 8);
    EXPECT_EQ(f.page->State().imageHeight, 6);
    auto snapshot = imaging::SnapshotImageDisplay();
    ASSERT_TRUE(snapshot.has_value());
    EXPECT_EQ(snapshot->width, 8);
    EXPECT_EQ(snapshot->height, 6);
}

// The low byte prints first and the high byte second, each as a signed char: 0x0201 gives 1 and 2,
// 0x00FF gives -1 and 0, and 0x8000 gives 0 and -128.
TEST(PageSetUp, VersionBytesAreSigned) {
    for (const auto& [word, line] : std::vector<std::pair<uint16_t, std::string>>{
             {0x0201, "SDK Version = 1 . 2\r\n"}, {0x00FF, "SDK Version = -1 . 0\r\n"}, {0x8000, "SDK Version = 0 . -128\r\n"}}) {
        PageFixture f(PageKind::HT420);
        f.fake.versionWord = word;
        f.Open();
        EXPECT_EQ(f.Log().substr(0, line.size()), line);
    }
}

// Exactly two model selections happen: set-up picks 801 for this page, and activation picks 603.
TEST(PageSetUp, HT420SelectsModel801AndActivationSelects603) {
    PageFixture f(PageKind::HT420);
    f.Open();
    auto models = f.fake.CallsNamed("QRVHT330SetMode(999, 1,");
    ASSERT_EQ(models.size(), 2u);
    EXPECT_EQ(models[0], "QRVHT330SetMode(999, 1, 801)");
    EXPECT_EQ(models[1], "QRVHT330SetMode(999, 1, 603)");
}

// The failure text has no line end, so the next append continues on the same line. The same text
// goes into a single box, and set-up carries on to the field presets.
TEST(PageSetUp, KV560OpenFailureIsLoggedWithoutLineEndAndBoxedAndSetUpGoesOn) {
    PageFixture f(PageKind::KV560);
    f.fake.sensorOpen = [] { return int32_t(0x80000000u | 3003); };
    f.Open();
    const std::string message = "KV560 Sensor is not found !!! ErrorCode= 0x80000BBB(-3003)";
    EXPECT_EQ(f.Log(), "SDK Version = 1 . 2\r\nCorvane Technology Inc.\r\n" + message);
    ASSERT_EQ(f.boxes.Texts(), std::vector<std::string>{message});
    EXPECT_EQ(f.boxes.boxes[0].caption, "Corvane Fingerprint Sensor USB Device UnitTest Tool");
    EXPECT_EQ(f.Text(IDC_BLINK_TIME), "200");  // presets still done
    f.page->AppendLog("next");
    EXPECT_TRUE(f.Log().ends_with(message + "next"));
}

// The open itself returns 0, but the control call with code 999 and value 801 writes -7 through
// its second pointer. The page reports that value in decimal only, both in the log and in the box.
TEST(PageSetUp, HT420OpenFailureShowsOnlyTheTranslatedCode) {
    PageFixture f(PageKind::HT420);
    f.fake.sensorOpen = [] { return 0; };
    f.fake.setMode = [](int32_t code, void* p1, void* p2) -> std::optional<int32_t> {
        if (code == 999 && *static_cast<int32_t*>(p1) == 801) {
            *static_cast<int32_t*>(p2) = -7;
            return 0;
        }
        return std::nullopt;
    };
    f.Open();
    EXPECT_TRUE(f.Log().ends_with("QRV-HT420U Sensor is not found !!! ErrorCode= -7"));
    EXPECT_EQ(f.boxes.Texts(), std::vector<std::string>{"QRV-HT420U Sensor is not found !!! ErrorCode= -7"});
}

// The page sends code 0 with its table, whose first word is the table's size; the fake overwrites
// the size and the count and puts nonzero words at indices 3 and 4. Learn and Estimate are bound
// only when the size is at least the page's table and the count is at least 1: a count of 0 or a
// size one short leaves both null, while a larger size with three entries binds them.
TEST(PageSetUp, AttunementEntryTableIsUsedOnlyWhenSizeAndCountAreUsable) {
    struct Case {
        uintptr_t size, count;
        bool bound;
    };
    const uintptr_t full = sizeof(HalvardAttunementTable);
    for (const Case& c : {Case{full, 1, true}, Case{full, 0, false}, Case{full - 1, 1, false},
                          Case{full + 8, 3, true}}) {
        PageFixture f(PageKind::Attunement);
        f.fake.setMode = [&](int32_t code, void*, void* p2) -> std::optional<int32_t> {
            if (code != 0) return std::nullopt;
            auto* table = static_cast<uintptr_t*>(p2);
            EXPECT_EQ(table[0], full);  // the page sends its table's size
            table[0] = c.size;
            table[1] = c.count;
            table[3] = 0x1234;
            table[4] = 0x5678;
            return 0;
        };
        f.Open();
        const auto& a = f.page->State().attunement;
        EXPECT_EQ(a.learn != nullptr, c.bound) << c.size << "/" << c.count;
        EXPECT_EQ(a.estimate != nullptr, c.bound);
        // The table exchange is the very first library call, ahead of the model selection.
        EXPECT_EQ(f.fake.Calls().front(), "QRVHT330SetMode(0, 1, ptr)");  // before the model selection
    }
}

// A second OnInitDialog does not reopen the sensor. Selection of model 603 happens once in set-up
// and once for each activation: one from Open and two from the explicit calls.
TEST(PageSetUp, RunsOnceWhileEveryActivationSelectsTheModel) {
    PageFixture f(PageKind::KV560);
    f.Open();
    f.page->OnInitDialog();
    f.page->OnSetActive();
    f.page->OnSetActive();
    EXPECT_EQ(f.fake.CallsNamed("SensorOpen").size(), 1u);
    EXPECT_EQ(f.fake.CallsNamed("QRVHT330SetMode(999, 1, 603)").size(), 4u);  // set-up + 3 activations
}

// Teardown aborts before it stops navigation, in that order, and makes no other library call.
TEST(PageSetUp, TeardownAbortsStopsNavigationAndReleasesTheDisplay) {
    PageFixture f(PageKind::KV560);
    f.Open();
    f.fake.ClearCalls();
    f.page->OnDestroy();
    EXPECT_EQ(f.fake.Calls(), (std::vector<std::string>{"SensorAbort()", "NavigationStop()"}));
    EXPECT_FALSE(imaging::SnapshotImageDisplay().has_value());
}

}  // namespace
