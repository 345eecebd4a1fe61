// Passwords: the fixed test passwords, the GetPW display and the ListPW list.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "platform/format.h"
#include "tests/pba/pba_page.h"

namespace {

using pages::PageKind;
using pba_test::Arg;
using pba_test::Args;
using pba_test::PbaPage;
using pba_test::Repeat;
using Password = std::array<uint8_t, 32>;

// A password store inside the fake: ids from 3 on, as a sensor would hand out.
class PbaPasswordStore : public ::testing::Test {
protected:
    // The fake keeps passwords in stored by id. Store hands out ids from nextId (3, then 4) and
    // writes each through argument 0; every Store and Update is also added to sent, in order.
    PbaPasswordStore() : page(PageKind::KV560) {
        page.Script("PbaStorePassword", [this](const Args& args) -> uint8_t {
            const uint8_t id = nextId++;
            std::memcpy(stored[id].data(), Arg<const uint8_t>(args, 2), 32);
            sent.push_back(stored[id]);
            *Arg<uint8_t>(args, 0) = id;
            return 1;
        });
        page.Script("PbaUpdatePassword", [this](const Args& args) -> uint8_t {
            // The password id arrives by value in argument 0, not through a pointer.
            const auto id = static_cast<uint8_t>(args.at(0));
            std::memcpy(stored[id].data(), Arg<const uint8_t>(args, 1), 32);
            sent.push_back(stored[id]);
            return 1;
        });
        page.Script("PbaGetPassword", [this](const Args& args) -> uint8_t {
            const auto it = stored.find(static_cast<uint8_t>(args.at(0)));
            // An id never stored returns 0, a failure result.
            if (it == stored.end()) return 0;
            std::memcpy(Arg<uint8_t>(args, 1), it->second.data(), 32);
            return 1;
        });
    }

    PbaPage page;
    std::map<uint8_t, Password> stored;
    std::vector<Password> sent;
    uint8_t nextId = 3;
};

// A test password here is four ASCII digits followed by 28 zero bytes.
bool IsTestPassword(const Password& p) {
    return std::all_of(p.begin(), p.begin() + 4, [](uint8_t b) { return b >= '0' && b <= '9'; }) &&
           std::all_of(p.begin() + 4, p.end(), [](uint8_t b) { return b == 0; });
}

// Two stores get ids 3 and 4 but send the same password, so StorePW sends a fixed password and
// does not read the field.
TEST_F(PbaPasswordStore, StoreTwiceSendsTheSamePasswordAndReportsEachId) {
    page.f.Type(IDC_FINGERID, "9");  // not read by StorePW
    EXPECT_EQ(page.Run(IDC_STORE_PW), "Store Password  ID : 3\r\n");
    EXPECT_EQ(page.Run(IDC_STORE_PW), "Store Password  ID : 4\r\n");
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0], sent[1]);
    EXPECT_TRUE(IsTestPassword(sent[0]));
}

TEST_F(PbaPasswordStore, GetShowsWhatStoreSentAndUpdateSendsAnotherPassword) {
    page.Run(IDC_STORE_PW);
    // 259 has low byte 3, the id the first Store handed out.
    page.f.Type(IDC_FINGERID, "259");  // password id 3
    const std::string zeros = Repeat("Get Password  ID : 0 0 0 0 0 \r\n", 5) + "Get Password  ID : 0 0\r\n";
    const Password storePassword = sent.at(0);
    // The first line shows the four digit bytes with %x, then the zero fifth byte; the other 27
    // zeros fill the remaining lines.
    EXPECT_EQ(page.Run(IDC_GET_PW), platform::Format("Get Password  ID : %x %x %x %x 0 \r\n", storePassword[0],
                                                     storePassword[1], storePassword[2], storePassword[3]) +
                                        zeros);

    // UpdatePW writes id 3 again and must send a second test password that differs from the stored
    // one.
    EXPECT_EQ(page.Run(IDC_UPDATE_PW), "UpdatePBAPassword ID : 3\r\n");
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_TRUE(IsTestPassword(sent[1]));
    EXPECT_NE(sent[1], sent[0]);
}

TEST(PbaGetPassword, ShowsAll32BytesInLowerCaseHexOnSevenLines) {
    PbaPage page(PageKind::Attunement);
    page.Script("PbaGetPassword", [](const Args& args) -> uint8_t {
        uint8_t* buffer = Arg<uint8_t>(args, 1);
        // 0xA0 to 0xBF, with byte 5 then set to 0x0F so a single-digit value shows as "f", without
        // padding.
        for (int i = 0; i < 32; ++i) buffer[i] = static_cast<uint8_t>(0xA0 + i);
        buffer[5] = 0x0F;
        return 1;
    });
    // Five bytes per line, each followed by a space, except the seventh line, which holds the last
    // two with no trailing space.
    EXPECT_EQ(page.Run(IDC_GET_PW),
              "Get Password  ID : a0 a1 a2 a3 a4 \r\n"
              "Get Password  ID : f a6 a7 a8 a9 \r\n"
              "Get Password  ID : aa ab ac ad ae \r\n"
              "Get Password  ID : af b0 b1 b2 b3 \r\n"
              "Get Password  ID : b4 b5 b6 b7 b8 \r\n"
              "Get Password  ID : b9 ba bb bc bd \r\n"
              "Get Password  ID : be bf\r\n");
}

TEST(PbaGetPassword, BytesTheLibraryLeavesShowZero) {
    PbaPage page(PageKind::HT420);
    page.Script("PbaGetPassword", [](const Args& args) -> uint8_t {
        // The page hands over a zeroed buffer, so the 31 bytes the script leaves show as 0.
        Arg<uint8_t>(args, 1)[0] = 0x31;  // writes only its first byte
        return 1;
    });
    EXPECT_EQ(page.Run(IDC_GET_PW), "Get Password  ID : 31 0 0 0 0 \r\n" +
                                        Repeat("Get Password  ID : 0 0 0 0 0 \r\n", 5) + "Get Password  ID : 0 0\r\n");
}

TEST(PbaListPasswords, ShowsTenEntriesWithUntouchedOnesAs255) {
    PbaPage page(PageKind::HT420);
    bool presetToFF = false;
    page.Script("PbaListPasswords", [&](const Args& args) -> uint8_t {
        uint8_t* list = Arg<uint8_t>(args, 0);
        // As with fingers, presetToFF is true only if the page filled the ten entries with 0xFF
        // before the call.
        presetToFF = std::all_of(list, list + 10, [](uint8_t b) { return b == 0xFF; });
        list[0] = 0;
        list[1] = 7;
        return 1;
    });
    EXPECT_EQ(page.Run(IDC_LIST_PW),
              " Eff. PassW ID = 0\r\n Eff. PassW ID = 7\r\n" + Repeat(" Eff. PassW ID = 255\r\n", 8) + "\r\n");
    EXPECT_TRUE(presetToFF);
}

}  // namespace
