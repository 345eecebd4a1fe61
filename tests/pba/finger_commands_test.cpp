// Finger records: the finger id, the record and list displays, and what
// Store_Finger and UpdateFin send and switch.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "tests/pba/pba_page.h"

namespace {

using pages::PageKind;
using pba_test::Arg;
using pba_test::Args;
using pba_test::PbaPage;
using pba_test::Repeat;

// One page serves every case; each round retypes the field and Run clears the earlier calls.
TEST(PbaFingerId, IsTheLowByteOfTheFieldReadAsAnUnsignedNumber) {
    struct Case {
        const char* field;
        int id;
    };
    PbaPage page(PageKind::KV560);
    // 300 and 258 keep only their low byte (44 and 2), leading spaces are skipped, and the empty
    // text, the letters and the eleven-digit number all give 0.
    for (const Case c : {Case{"300", 44}, Case{"258", 2}, Case{"255", 255}, Case{"", 0}, Case{"abc", 0},
                         Case{"  12", 12}, Case{"99999999999", 0}}) {
        page.f.Type(IDC_FINGERID, c.field);
        page.Run(IDC_DEL_FINGER);
        EXPECT_EQ(page.PbaCalls(), std::vector<std::string>{"PbaDeleteFinger(" + std::to_string(c.id) + ")"})
            << '"' << c.field << '"';
    }
}

TEST(PbaGetFinger, ShowsTheFirstSixteenRecordBytesInHexOnOneLine) {
    PbaPage page(PageKind::HT420);
    page.f.Type(IDC_FINGERID, "3");
    // HT420 page. The script fills all 512 record bytes with 0xEE and then writes 16 known bytes
    // at the front; only those 16 reach the log.
    page.Script("PbaReadFinger", [](const Args& args) -> uint8_t {
        uint8_t* record = Arg<uint8_t>(args, 2);
        std::fill_n(record, 512, uint8_t{0xEE});  // the whole 512-byte record is the caller's
        const uint8_t head[16] = {0x0A, 0xFF, 0x00, 0x01, 0x10, 0xAB, 0x7F, 0x80,
                                  0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0xC0};
        std::memcpy(record, head, sizeof head);
        *Arg<uint8_t>(args, 1) = 0x55;  // the id byte the page ignores
        return 1;
    });
    // Upper-case hex without padding, each byte followed by two spaces: 0x0A shows "A" and 0x00
    // shows "0".
    EXPECT_EQ(page.Run(IDC_GET_FINGER),
              "A  FF  0  1  10  AB  7F  80  2  3  4  5  6  7  8  C0  \r\n"
              "Read Specific Finger OK \r\n");
}

TEST(PbaListFingers, ShowsAllSixtyFourEntriesWithUntouchedOnesAs255) {
    PbaPage page(PageKind::KV560);
    bool presetToFF = false;
    // The script looks at all 64 entries before writing, so presetToFF is true only if the page
    // filled the list with 0xFF before the call.
    page.Script("PbaListFingers", [&](const Args& args) -> uint8_t {
        uint8_t* list = Arg<uint8_t>(args, 0);
        presetToFF = std::all_of(list, list + 64, [](uint8_t b) { return b == 0xFF; });
        list[0] = 3;
        list[1] = 0;
        list[2] = 200;
        return 1;
    });
    // Three entries written, the other 61 left at the preset and shown as 255, then a closing
    // blank line.
    EXPECT_EQ(page.Run(IDC_GET_FINGER_TEMPLATE_NUM),
              " Finger ID = 3\r\n Finger ID = 0\r\n Finger ID = 200\r\n" + Repeat(" Finger ID = 255\r\n", 61) + "\r\n");
    EXPECT_TRUE(presetToFF);
}

// Store_Finger and UpdateFin send the page's template copy and switch each
// other off as an enrollment's template is used up.
class PbaTemplateCopy : public ::testing::Test {
protected:
    // Both scripts copy the template bytes the page passes as argument 2 into sent, so tests can
    // compare them with the page's copy; Store also writes id 12 through argument 0.
    PbaTemplateCopy() : page(PageKind::KV560) {
        page.Script("PbaStoreFinger", [this](const Args& args) -> uint8_t {
            std::memcpy(sent.data(), Arg<const uint8_t>(args, 2), sent.size());
            *Arg<uint8_t>(args, 0) = 12;
            return storeResult;
        });
        page.Script("PbaUpdateFinger", [this](const Args& args) -> uint8_t {
            std::memcpy(sent.data(), Arg<const uint8_t>(args, 2), sent.size());
            return updateResult;
        });
    }
    void Enroll() {  // what Enroll leaves behind: a template copy, both buttons enabled
        // Fills the copy under the store's mutex with i*3 truncated to a byte, so the sent bytes
        // are known and not all zero.
        auto& store = page.f.page->State().store;
        {
            std::lock_guard lock(store.mutex);
            for (std::size_t i = 0; i < store.templateCopy->size(); ++i) (*store.templateCopy)[i] = uint8_t(i * 3);
        }
        page.Enable(IDC_STORE_FINGER);
        page.Enable(IDC_UPDATE_FINGER);
    }
    bool StoreEnabled() const { return page.f.Enabled(IDC_STORE_FINGER); }
    bool UpdateEnabled() const { return page.f.Enabled(IDC_UPDATE_FINGER); }

    PbaPage page;
    // Starts as all zeros.
    pages::FeatureBytes sent{};
    // Result bytes the scripts return; a test sets them to 0 to make the calls fail.
    uint8_t storeResult = 1;
    uint8_t updateResult = 1;
};

TEST_F(PbaTemplateCopy, PageStartsWithStoreDisabledAndUpdateEnabledSendingZeros) {
    EXPECT_FALSE(StoreEnabled());
    EXPECT_TRUE(UpdateEnabled());
    // Preset to 0xAA so the check shows the page really sent zeros rather than leaving sent
    // untouched.
    sent.fill(0xAA);
    EXPECT_EQ(page.Run(IDC_UPDATE_FINGER), "UpdateFinger in ID : 0\r\n");
    EXPECT_EQ(sent, pages::FeatureBytes{});
    EXPECT_FALSE(UpdateEnabled());
}

TEST_F(PbaTemplateCopy, StoreSendsTheCopyIgnoresFingerIdAndDisablesBoth) {
    Enroll();
    // 300 is typed to show Store does not pass the field; the logged id is the 12 the script
    // wrote.
    page.f.Type(IDC_FINGERID, "300");
    EXPECT_EQ(page.Run(IDC_STORE_FINGER), "Store Finger in ID : 12\r\n");
    EXPECT_EQ(sent, *page.f.page->State().store.templateCopy);
    EXPECT_FALSE(StoreEnabled());
    EXPECT_FALSE(UpdateEnabled());
    // With its button disabled the click logs nothing and makes no call.
    EXPECT_EQ(page.Run(IDC_STORE_FINGER), "");  // used up until the next Enroll
    EXPECT_TRUE(page.PbaCalls().empty());
}

TEST_F(PbaTemplateCopy, UpdateDisablesOnlyItselfAndStoreStillWorksOnce) {
    Enroll();
    // 258 has low byte 2, the id UpdateFin logs.
    page.f.Type(IDC_FINGERID, "258");
    EXPECT_EQ(page.Run(IDC_UPDATE_FINGER), "UpdateFinger in ID : 2\r\n");
    EXPECT_EQ(sent, *page.f.page->State().store.templateCopy);
    EXPECT_TRUE(StoreEnabled());
    EXPECT_FALSE(UpdateEnabled());
}

TEST_F(PbaTemplateCopy, FailuresKeepBothButtonsAndShowTheIdTheLibraryLeft) {
    Enroll();
    storeResult = 0;
    updateResult = 0;
    // A failed Store still logs the id the script wrote, 12, after its error line; UpdateFin has
    // no such line.
    EXPECT_EQ(page.Run(IDC_STORE_FINGER), "PBA:Error Code:  0x00000000(1)\r\nPBA:Error FingerID: 12\r\n");
    EXPECT_EQ(page.Run(IDC_UPDATE_FINGER), "PBA:Error Code:  0x00000000(1)\r\n");
    EXPECT_TRUE(StoreEnabled());
    EXPECT_TRUE(UpdateEnabled());
}

TEST_F(PbaTemplateCopy, AfterExitNothingIsSentAndThePageSaysSo) {
    Enroll();
    // After OnExit there is no template copy; both buttons stay enabled, but each click only logs
    // the notice.
    page.f.page->OnExit();
    for (int id : {IDC_STORE_FINGER, IDC_UPDATE_FINGER}) {
        EXPECT_EQ(page.Run(id), "PBA: no template copy (buffers released), command not sent\r\n");
        EXPECT_TRUE(page.PbaCalls().empty());
    }
    EXPECT_TRUE(StoreEnabled());
    EXPECT_TRUE(UpdateEnabled());
}

}  // namespace
