// The template switches exist on every page but only two pages show them.
#include <gtest/gtest.h>

#include "tests/pba/pba_page.h"

namespace {

using pages::PageKind;
using pba_test::PbaPage;

constexpr int kSwitchButtons[] = {IDC_EN_TEMPLATE, IDC_DIS_TEMPLATE, IDC_GET_DIS_TEMPLATE_NUM};

TEST(PbaTemplateSwitches, AreHiddenAndUnreachableOnTheKV560Page) {
    PbaPage page(PageKind::KV560);
    // Every other PBA command runs first: none of them reveals the switches.
    for (int id : {IDC_FORMAT, IDC_PBA_ENABLE, IDC_PBA_DISABLE, IDC_PBA_STATUS, IDC_GET_FINGER, IDC_DEL_FINGER,
                   IDC_UPDATE_FINGER, IDC_LOGON_FINGER, IDC_LOGON_TEST, IDC_GET_FINGER_NUM,
                   IDC_GET_FINGER_TEMPLATE_NUM, IDC_STORE_PW, IDC_UPDATE_PW, IDC_GET_PW, IDC_DEL_PW, IDC_LIST_PW,
                   IDC_GET_PW_NUM})
        page.Run(id);
    for (int id : kSwitchButtons) {
        EXPECT_FALSE(page.f.page->Wnd().IsWindowVisible(id)) << id;
        EXPECT_EQ(page.Run(id), "") << id;
        EXPECT_TRUE(page.PbaCalls().empty()) << id;
    }
}

TEST(PbaTemplateSwitches, AreVisibleAndEnabledOnTheOtherPages) {
    for (PageKind kind : {PageKind::Attunement, PageKind::HT420}) {
        PbaPage page(kind);
        for (int id : kSwitchButtons) {
            EXPECT_TRUE(page.f.page->Wnd().IsWindowVisible(id)) << id;
            EXPECT_TRUE(page.f.Enabled(id)) << id;
        }
        // Finger id 0 as page set-up leaves it; the texts carry no id.
        EXPECT_EQ(page.Run(IDC_EN_TEMPLATE), "Enable PBA Enabletemplate \r\n");
        EXPECT_EQ(page.PbaCalls(), std::vector<std::string>{"PbaEnableTemplate(0, 1)"});
        EXPECT_EQ(page.Run(IDC_DIS_TEMPLATE), "Disable PBA template \r\n");
        EXPECT_EQ(page.PbaCalls(), std::vector<std::string>{"PbaDisableTemplate(0, 1)"});
    }
}

}  // namespace
