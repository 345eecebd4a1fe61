// The PBA store: state, finger records, passwords, template switches, logon.
#include <algorithm>

#include "sim_module.h"

namespace halvard::sim::test {
namespace {

// Fixture for the store tests: adds a template helper and a one-line check of a failed byte call
// to the shared reset, seed and controls of SimTest.
class PbaStoreTest : public SimTest {
protected:
    // Sets the simulated finger, captures once with the default time-out and returns all 500
    // feature bytes; the capture must return 0, and the reported length is not checked.
    std::array<uint8_t, 500> Template(int32_t finger) {
        ctl.SetFinger(finger);
        std::array<uint8_t, 500> features{};
        int32_t length = 0;
        EXPECT_EQ(s.Capture(features, length), 0);
        return features;
    }
    // These byte calls return 1 on success, so any other result counts as failure; the module's
    // last error must then be negative and its low 14 bits (ReasonOf) must equal the expected
    // reason.
    void ExpectFailure(uint8_t result, int32_t reason) {
        EXPECT_NE(result, 1);
        EXPECT_LT(s.m.LastError(), 0);
        EXPECT_EQ(ReasonOf(s.m.LastError()), reason);
    }
};

TEST_F(PbaStoreTest, StatusFollowsEnableAndDisable) {
    // SetUp leaves the store switched off, so the first status read fails with reason 1026; the
    // second read checks the value returned in that state.
    ExpectFailure(s.PbaGetStatus(), 1026);
    EXPECT_EQ(s.PbaGetStatus(), 0);  // the HT420 page reads 0 as disabled
    EXPECT_EQ(s.PbaEnable(), 1);
    EXPECT_EQ(s.PbaGetStatus(), 1);
    EXPECT_EQ(s.m.LastError(), 0);
    EXPECT_EQ(s.PbaDisable(), 1);
    ExpectFailure(s.PbaGetStatus(), 1026);
    int32_t type = 0;
    s.PbaGetSolutionType(&type);
    EXPECT_EQ(type, 1);
    // The control command returns 1 once it has applied the new solution type; the next
    // PbaGetSolutionType reads it back.
    ASSERT_EQ(ctl.Command("pba-solution 4", nullptr, 0), 1);
    s.PbaGetSolutionType(&type);
    EXPECT_EQ(type, 4);
}

// Ids are handed out from 0 in storage order, so the first finger gets 0 and the second 1,
// whatever value the id held before the call.
TEST_F(PbaStoreTest, FingerRecordsRoundTrip) {
    const auto first = Template(1), second = Template(2);
    uint8_t id = 0xEE;
    ASSERT_EQ(s.PbaStoreFinger(&id, 1, first.data()), 1);
    EXPECT_EQ(id, 0);
    // The 16 bytes past 512 are filled with 0xAB so a read that writes beyond the 512-byte record
    // shows up as a changed guard byte.
    std::array<uint8_t, 512 + 16> record{};
    std::fill(record.begin(), record.end(), 0xAB);
    uint8_t state = 0;
    ASSERT_EQ(s.PbaReadFinger(id, &state, record.data()), 1);
    EXPECT_EQ(record[0], id);
    EXPECT_TRUE(std::equal(first.begin(), first.end(), record.begin() + 12));
    EXPECT_TRUE(std::all_of(record.begin() + 512, record.end(), [](uint8_t b) { return b == 0xAB; }));

    ASSERT_EQ(s.PbaUpdateFinger(id, 1, second.data()), 1);
    ASSERT_EQ(s.PbaReadFinger(id, &state, record.data()), 1);
    EXPECT_TRUE(std::equal(second.begin(), second.end(), record.begin() + 12));

    uint8_t id2 = 0;
    ASSERT_EQ(s.PbaStoreFinger(&id2, 1, first.data()), 1);
    EXPECT_EQ(id2, 1);
    // Only the stored ids are written, in order, so list[2] keeping its 0xFF filler shows the list
    // stops after the two entries.
    std::array<uint8_t, 64> list{};
    list.fill(0xFF);
    ASSERT_EQ(s.PbaListFingers(list.data()), 1);
    EXPECT_EQ(list[0], 0);
    EXPECT_EQ(list[1], 1);
    EXPECT_EQ(list[2], 0xFF);
    uint8_t count = 0;
    ASSERT_EQ(s.PbaGetFingerCount(&count), 1);
    EXPECT_EQ(count, 2);

    // A second delete of the same id and a read of an id never stored both fail with reason 1025;
    // PbaFormat then empties the store, so the count drops to 0.
    ASSERT_EQ(s.PbaDeleteFinger(0), 1);
    ExpectFailure(s.PbaDeleteFinger(0), 1025);
    ExpectFailure(s.PbaReadFinger(44, &state, record.data()), 1025);
    ASSERT_EQ(s.PbaFormat(), 1);
    ASSERT_EQ(s.PbaGetFingerCount(&count), 1);
    EXPECT_EQ(count, 0);
}

// An all-zero template is refused with reason 1538 and leaves id untouched; 16 stores succeed and
// the 17th fails with reason 1024.
TEST_F(PbaStoreTest, RefusesGarbageAndOverflow) {
    const std::array<uint8_t, 500> zeros{};
    uint8_t id = 0x55;
    ExpectFailure(s.PbaStoreFinger(&id, 1, zeros.data()), 1538);
    EXPECT_EQ(id, 0x55);
    ExpectFailure(s.PbaUpdateFinger(0, 1, zeros.data()), 1538);
    const auto tmpl = Template(3);
    for (int i = 0; i < 16; ++i) ASSERT_EQ(s.PbaStoreFinger(&id, 1, tmpl.data()), 1);
    ExpectFailure(s.PbaStoreFinger(&id, 1, tmpl.data()), 1024);
    // A one-shot injected failure makes the next finger count fail with the injected reason 77
    // rather than a store reason.
    ctl.InjectFailure(HSO_PbaGetFingerCount, -1, 77, 1);
    uint8_t count = 0;
    ExpectFailure(s.PbaGetFingerCount(&count), 77);
}

// Passwords are 32-byte blocks read back exactly as stored or updated; a second store gets a new
// id, and both the list and the count show two entries.
TEST_F(PbaStoreTest, PasswordsRoundTrip) {
    std::array<uint8_t, 32> password{'1', '2', '3', '4'}, changed{'9', '8', '7', '6'}, read{};
    uint8_t id = 0;
    ASSERT_EQ(s.PbaStorePassword(&id, 1, password.data()), 1);
    ASSERT_EQ(s.PbaGetPassword(id, read.data()), 1);
    EXPECT_EQ(read, password);
    ASSERT_EQ(s.PbaUpdatePassword(id, changed.data()), 1);
    ASSERT_EQ(s.PbaGetPassword(id, read.data()), 1);
    EXPECT_EQ(read, changed);
    uint8_t second = 0;
    ASSERT_EQ(s.PbaStorePassword(&second, 1, password.data()), 1);
    EXPECT_NE(second, id);
    std::array<uint8_t, 10> list{};
    list.fill(0xFF);
    ASSERT_EQ(s.PbaListPasswords(list.data()), 1);
    EXPECT_EQ(std::count_if(list.begin(), list.end(), [](uint8_t b) { return b != 0xFF; }), 2);
    uint8_t count = 0;
    ASSERT_EQ(s.PbaGetPasswordCount(&count), 1);
    EXPECT_EQ(count, 2);
    ASSERT_EQ(s.PbaDeletePassword(id), 1);
    ExpectFailure(s.PbaGetPassword(id, read.data()), 1025);
    ExpectFailure(s.PbaUpdatePassword(200, changed.data()), 1025);
}

// Logon needs the store enabled: before PbaEnable it fails with 1026 and PbaLogonTest is negative,
// afterwards PbaLogonTest returns 0.
TEST_F(PbaStoreTest, TemplateSwitchesAndFingerLogon) {
    const auto tmpl = Template(5);
    uint8_t id = 0;
    ASSERT_EQ(s.PbaStoreFinger(&id, 1, tmpl.data()), 1);
    uint8_t logged = 0xEE;
    ExpectFailure(s.PbaLogonFinger(&logged), 1026);  // the store is off
    EXPECT_LT(s.PbaLogonTest(0), 0);
    ASSERT_EQ(s.PbaEnable(), 1);
    EXPECT_EQ(s.PbaLogonTest(0), 0);

    // Finger 5 matches the template stored from finger 5, so logon returns its id; finger 6
    // matches nothing and fails with reason 1027.
    ctl.SetFinger(5);
    ASSERT_EQ(s.PbaLogonFinger(&logged), 1);
    EXPECT_EQ(logged, id);
    ctl.SetFinger(6);
    ExpectFailure(s.PbaLogonFinger(&logged), 1027);

    ctl.SetFinger(5);
    // Switching the template off raises the disabled count to 1 and blocks its logon; switching it
    // back lowers the count to 0, and an unknown id 9 fails with 1025.
    ASSERT_EQ(s.PbaDisableTemplate(id, 1), 1);
    uint8_t disabled = 0;
    ASSERT_EQ(s.PbaGetDisabledTemplateCount(&disabled), 1);
    EXPECT_EQ(disabled, 1);
    ExpectFailure(s.PbaLogonFinger(&logged), 1027);  // a switched-off template does not log on
    ASSERT_EQ(s.PbaEnableTemplate(id, 1), 1);
    ASSERT_EQ(s.PbaGetDisabledTemplateCount(&disabled), 1);
    EXPECT_EQ(disabled, 0);
    ExpectFailure(s.PbaEnableTemplate(9, 1), 1025);
}

}  // namespace
}  // namespace halvard::sim::test
