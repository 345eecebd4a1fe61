// Exist and StartQRV on each page: presence, the device count and the re-open
// of the device chosen in Steup_Value.
#include <gtest/gtest.h>

#include <atomic>
#include <optional>
#include <string>
#include <vector>

#include "resources/resource_ids.h"
#include "tests/support/page_fixture.h"

namespace {

using pages::PageKind;
using testing_support::PageFixture;

constexpr int32_t kFailure120 = int32_t(0x80000078u);  // translated -120
// The text the log holds right after StartQRV clears it.
constexpr char kCleared[] = "Sorrel Technology Inc.\r\n";

// What a click adds to the log, starting from an opened page.
std::string LogOfClick(PageFixture& f, int id) {
    // Measures the log before the click so only the click's own lines are returned.
    const std::size_t before = f.Log().size();
    f.Click(id);
    return f.Log().substr(before);
}

TEST(Exist, ReportsPresencePerPage) {
    struct Case {
        PageKind kind;
        int32_t result;
        std::string line;
    };
    // KV560 and Attunement print a failure code in hex with its decimal value, HT420 in decimal
    // only; a nonzero result such as 3 still reads as found on HT420.
    const Case cases[] = {
        {PageKind::KV560, 0, "Device is found. \r\n"},
        {PageKind::KV560, kFailure120, "Device is NOT found. ErrorCode= 0x80000078(-120)\r\n"},
        {PageKind::Attunement, kFailure120, "Device is NOT found. ErrorCode= 0x80000078(-120)\r\n"},
        {PageKind::HT420, 3, "Device is found. \r\n"},  // translated to 1
        {PageKind::HT420, kFailure120, "Device is NOT found. ErrorCode= -120\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "page " << int(c.kind) << " result " << c.result);
        PageFixture f(c.kind);
        f.Open();
        // The answer is set after Open, so it applies to the click.
        f.fake.devicePresent = [r = c.result] { return r; };
        EXPECT_EQ(LogOfClick(f, f.page->Ids().exist), c.line);
        // Neither outcome shows a message box.
        EXPECT_TRUE(f.boxes.boxes.empty());
    }
}

TEST(StartQrv, ReopensTheChosenDeviceOrDeviceZeroWhenOutOfRange) {
    struct Case {
        int32_t devices;
        std::string typed;
        int32_t used;
        std::string fieldAfter;
    };
    // A typed device number is used only when it is below the count; anything else selects 0 and
    // writes "0" back. With 2 devices "2" is out of range, so device 0 is used; "4294967295" is -1
    // as 32 bits and also falls back; an empty field reads 0, is used, and stays empty.
    const Case cases[] = {
        {2, "1", 1, "1"},
        {2, "2", 0, "0"},
        {0, "0", 0, "0"},    // no device: still selects device 0
        {0, "5", 0, "0"},
        {3, "", 0, ""},      // empty reads 0, which is in range
        {3, "4294967295", 0, "0"},  // negative as a 32-bit device number
    };
    for (PageKind kind : {PageKind::KV560, PageKind::Attunement}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << "page " << int(kind) << " devices " << c.devices << " typed '" << c.typed
                                            << "'");
            PageFixture f(kind);
            f.Open();
            f.fake.deviceCount = c.devices;
            f.Type(IDC_STEUP_VALUE, c.typed);
            // Cleared after typing so only the calls of the click are compared.
            f.fake.ClearCalls();
            f.Click(f.page->Ids().startQrv);
            EXPECT_EQ(f.Log(), std::string(kCleared) + "Total device count = " + std::to_string(c.devices) +
                                   "\r\nSetected Device No= " + std::to_string(c.used) + "\r\n ");
            EXPECT_EQ(f.Text(IDC_STEUP_VALUE), c.fieldAfter);
            // Open, the count query (code 11), the selection of the device (code 13), then a
            // second open of the chosen device.
            const std::vector<std::string> calls{"SensorOpen()", "QRVHT330SetMode(11, 0, \"VEdari\")",
                                                 "QRVHT330SetMode(13, 1, " + std::to_string(c.used) + ")",
                                                 "SensorOpen()"};
            EXPECT_EQ(f.fake.Calls(), calls);
            EXPECT_TRUE(f.boxes.boxes.empty());
        }
    }
}

TEST(StartQrv, FailedCountQueryStopsBeforeTheFieldIsRead) {
    for (PageKind kind : {PageKind::KV560, PageKind::Attunement, PageKind::HT420}) {
        SCOPED_TRACE(int(kind));
        PageFixture f(kind);
        f.Open();
        f.Type(IDC_STEUP_VALUE, "9");
        // Only code 11 answers 0, which the page treats as a failure, so it stops before reading
        // or correcting the field and before selecting, leaving "9" and a single open.
        f.fake.setMode = [](int32_t code, void*, void*) -> std::optional<int32_t> {
            if (code == 11) return 0;
            return std::nullopt;
        };
        f.fake.ClearCalls();
        f.Click(f.page->Ids().startQrv);
        EXPECT_EQ(f.Log(), std::string(kCleared) + "QRVHT330SetMode() Command Fail! ");
        EXPECT_EQ(f.Text(IDC_STEUP_VALUE), "9");
        EXPECT_TRUE(f.fake.CallsNamed("QRVHT330SetMode(13").empty());
        EXPECT_EQ(f.fake.CallsNamed("SensorOpen").size(), 1u);
    }
}

TEST(StartQrv, OpenFailuresAreLoggedAndBoxedAndTheFirstDoesNotStopTheSequence) {
    PageFixture f(PageKind::KV560);
    f.Open();
    f.fake.deviceCount = 2;
    f.Type(IDC_STEUP_VALUE, "1");
    // Shared and atomic so every copy of the lambda counts the same opens; the first open reports
    // -120, the second another code.
    auto opens = std::make_shared<std::atomic<int>>(0);
    f.fake.sensorOpen = [opens] { return ++*opens == 1 ? kFailure120 : int32_t(0x80000005u); };
    f.Click(IDC_STARTQRV);
    const std::string first = "KV560 Sensor is not found !!! ErrorCode= 0x80000078(-120)";
    const std::string second = "Open KV560 Sensor failed !!! ErrorCode= 0x80000005(-5)";
    // The first failure is logged and boxed but the count and selection still run; the failed
    // reopen then gets its own line and box.
    EXPECT_EQ(f.Log(), std::string(kCleared) + first + "Total device count = 2\r\nSetected Device No= 1\r\n" + second +
                           " ");
    EXPECT_EQ(f.boxes.Texts(), (std::vector<std::string>{first, second}));
}

TEST(StartQrv, FailedDeviceSelectionSkipsTheReopen) {
    PageFixture f(PageKind::Attunement);
    f.Open();
    // A failed selection (code 13 answers 0) leaves one open in the calls: the reopen is skipped.
    f.fake.setMode = [](int32_t code, void*, void*) -> std::optional<int32_t> {
        if (code == 13) return 0;
        return std::nullopt;
    };
    f.fake.ClearCalls();
    f.Click(IDC_L_STARTQRV);
    EXPECT_EQ(f.Log(), std::string(kCleared) + "Total device count = 1\r\nSetected Device No= 0\r\n"
                                               "QRVHT330SetMode() Command Fail! ");
    EXPECT_EQ(f.fake.CallsNamed("SensorOpen").size(), 1u);
}

// Translates every code to the given value, as an HT420 library might.
void TranslateTo(PageFixture& f, int32_t translated) {
    // Answers only code 999 with 801 in p1, writing the given value to p2 and returning 0.
    f.fake.setMode = [translated](int32_t code, void* p1, void* p2) -> std::optional<int32_t> {
        if (code == 999 && *static_cast<int32_t*>(p1) == 801) {
            *static_cast<int32_t*>(p2) = translated;
            return 0;
        }
        return std::nullopt;
    };
}

TEST(StartQrv, HT420ListsTheCountOnlyAndLogsAnOpenFailureWithoutBox) {
    struct Case {
        int32_t translatedOpen;
        std::string openLine;
    };
    // Translated opens of 1 or 2 log nothing; 0 or -120 log a not-found line with the decimal
    // code, with no box in any case.
    const Case cases[] = {{1, ""}, {2, ""}, {0, "QRV-HT420U Sensor is not found !!! ErrorCode= 0"},
                          {-120, "QRV-HT420U Sensor is not found !!! ErrorCode= -120"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.translatedOpen);
        PageFixture f(PageKind::HT420);
        f.Open();
        f.fake.deviceCount = 3;
        f.Type(IDC_STEUP_VALUE, "7");
        TranslateTo(f, c.translatedOpen);
        f.fake.ClearCalls();
        f.Click(IDC_STARTQRV);
        // HT420 logs only the count: the typed 7 is neither checked nor used, and no selection or
        // reopen follows.
        EXPECT_EQ(f.Log(), std::string(kCleared) + c.openLine + "total device no.= 3\r\n ");
        EXPECT_TRUE(f.boxes.boxes.empty());
        EXPECT_EQ(f.Text(IDC_STEUP_VALUE), "7");
        EXPECT_TRUE(f.fake.CallsNamed("QRVHT330SetMode(13").empty());
        EXPECT_EQ(f.fake.CallsNamed("SensorOpen").size(), 1u);
    }
}

TEST(StartQrv, ClearsTheLogFirst) {
    PageFixture f(PageKind::KV560);
    f.Open();
    // Old text is written first to show the click clears it before logging.
    f.page->AppendLog("old text\r\n");
    f.Click(IDC_STARTQRV);
    EXPECT_TRUE(f.Log().starts_with(kCleared + std::string("Total device count = 1\r\n")));
    EXPECT_EQ(f.Log().find("old text"), std::string::npos);
}

}  // namespace
