// The start-up dialog, the About box and the string table.
#include <gtest/gtest.h>

#include "resources/dialog_template.h"
#include "resources/resource_ids.h"

namespace {

// The HT420 and KV560 buttons must both be radio buttons under "Select Interface", with HT420
// above KV560. Only HT420 is checked for the group-start style bit, which opens the group the pair
// shares.
TEST(DeviceSelectDialog, OffersBothInterfacesInOneGroup) {
    const auto& d = res::LoadDialog(IDD_DEVICE_SELECT);
    EXPECT_EQ(d.caption, "Corvane Fingerprint Sensor UT Tool");
    const auto* ht420 = d.Find(IDC_RADIO_HT420);
    const auto* kv560 = d.Find(IDC_RADIO_KV560);
    ASSERT_NE(ht420, nullptr);
    ASSERT_NE(kv560, nullptr);
    EXPECT_EQ(ht420->kind, res::ControlKind::RadioButton);
    EXPECT_EQ(kv560->kind, res::ControlKind::RadioButton);
    EXPECT_EQ(ht420->caption, "HT420");
    EXPECT_EQ(kv560->caption, "KV560");
    EXPECT_LT(ht420->position.y, kv560->position.y) << "HT420 is the upper choice";
    EXPECT_EQ(ht420->group, "Select Interface");
    EXPECT_EQ(kv560->group, "Select Interface");
    EXPECT_NE(ht420->style & res::kGroupStart, 0u);

    // Each button is asserted before it is dereferenced, so a missing button ends the test with a
    // failure instead of dereferencing a null pointer.
    ASSERT_NE(d.Find(IDOK), nullptr);
    EXPECT_EQ(d.Find(IDOK)->kind, res::ControlKind::DefPushButton);
    EXPECT_EQ(d.Find(IDOK)->caption, "OK");
    ASSERT_NE(d.Find(IDCANCEL), nullptr);
    EXPECT_EQ(d.Find(IDCANCEL)->kind, res::ControlKind::PushButton);
    EXPECT_EQ(d.Find(IDCANCEL)->caption, "Cancel");
}

TEST(AboutDialog, ShowsIconVersionAndDate) {
    const auto& d = res::LoadDialog(IDD_ABOUTBOX);
    EXPECT_EQ(d.caption, "About Halvard");
    ASSERT_NE(d.Find(IDC_ABOUT_VERSION), nullptr);
    EXPECT_EQ(d.Find(IDC_ABOUT_VERSION)->caption, "Halvard Version 1.1");
    ASSERT_NE(d.Find(IDC_ABOUT_DATE), nullptr);
    EXPECT_FALSE(d.Find(IDC_ABOUT_DATE)->caption.empty());
    EXPECT_EQ(d.Find(IDOK)->kind, res::ControlKind::DefPushButton);
    int icons = 0;
    // Each comparison adds 0 or 1, so this counts the icon controls; exactly one is expected.
    for (const auto& c : d.controls) icons += c.kind == res::ControlKind::Icon;
    EXPECT_EQ(icons, 1);
}

TEST(StringTable, HoldsTitleAndAboutItem) {
    EXPECT_EQ(res::LoadString(IDS_APP_TITLE), "Corvane Fingerprint Sensor USB Device UnitTest Tool");
    EXPECT_EQ(res::LoadString(IDS_ABOUTBOX), "&About Halvard...");
    // An id with no string gives an empty result, not a failure.
    EXPECT_TRUE(res::LoadString(12345).empty());
}

TEST(LoadDialogDeathTest, UnknownIdIsAProgrammingError) {
    // Unlike an unknown string id, an unknown dialog id ends the process, and the message must
    // contain the id.
    EXPECT_DEATH(res::LoadDialog(999), "999");
}

}  // namespace
