// Every button of the "Finger", "Password" and "PBA" groups on each page,
// against the simulated sensor module loaded and bound as the application
// does it. The run must end without a crash or a sanitizer report, and the
// store must answer what the buttons stored.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "pages/base_page.h"
#include "resources/resource_ids.h"
#include "sdk/module_loader.h"
#include "sdk/sensor_library.h"
#include "sim_control.h"
#include "tests/support/headless_platform.h"
#include "tests/support/page_fixture.h"
#include "tests/support/sim_page.h"

namespace {

using pages::PageKind;

using sim_e2e::SimControl;
using sim_e2e::SimModule;
using sim_e2e::SimPage;

// What Identify leaves in the template copy: the features of a capture.
bool CaptureIntoTemplateCopy(SimPage& p) {
    std::vector<uint8_t> work1(22500), work2(9216);
    pages::FeatureBytes features{};
    int32_t length = 0;
    if (p.library->CaptureImage(work1.data(), work2.data(), features.data(), &length, 5000) < 0) return false;
    auto& store = p.page->State().store;
    std::lock_guard lock(store.mutex);
    *store.templateCopy = features;
    return true;
}

// The id a "... : %d" line reports.
unsigned IdIn(const std::string& line) { return static_cast<unsigned>(std::stoul(line.substr(line.rfind(':') + 1))); }

bool StartsWith(const std::string& text, const std::string& prefix) { return text.rfind(prefix, 0) == 0; }

class PbaSimWalkthrough : public ::testing::TestWithParam<PageKind> {
protected:
    void SetUp() override { ASSERT_TRUE(SimModule().Loaded()) << SimModule().Error(); }
};

TEST_P(PbaSimWalkthrough, EveryButtonRunsAgainstTheSimulatedStore) {
    SimPage p(GetParam());  // resets the simulator
    SimControl<void (*)(int32_t)>("halvard_sim_set_placement_ms")(0);
    const bool switchesShown = GetParam() != PageKind::KV560;

    EXPECT_EQ(p.Run(IDC_FORMAT), "Format Success\r\n");
    EXPECT_NE(p.Run(IDC_PBA_STATUS).find("PBA is Disable \r\n"), std::string::npos);
    EXPECT_EQ(p.Run(IDC_PBA_ENABLE), "Enable PBA success \r\n");
    EXPECT_NE(p.Run(IDC_PBA_STATUS).find("PBA is Enable \r\n"), std::string::npos);

    // Finger records from a real capture.
    ASSERT_TRUE(CaptureIntoTemplateCopy(p));
    p.page->Wnd().EnableWindow(IDC_STORE_FINGER, true);  // as Enroll does
    const std::string stored = p.Run(IDC_STORE_FINGER);
    ASSERT_TRUE(StartsWith(stored, "Store Finger in ID : ")) << stored;
    const unsigned fingerId = IdIn(stored);
    EXPECT_FALSE(p.page->Wnd().IsWindowEnabled(IDC_STORE_FINGER));
    p.SetFingerId(fingerId + 256);  // the low byte names the record
    EXPECT_NE(p.Run(IDC_GET_FINGER).find("Read Specific Finger OK \r\n"), std::string::npos);
    EXPECT_EQ(p.Run(IDC_GET_FINGER_NUM), "Eff-Finger Number:  1\r\n");
    EXPECT_TRUE(StartsWith(p.Run(IDC_GET_FINGER_TEMPLATE_NUM), " Finger ID = " + std::to_string(fingerId) + "\r\n"));
    p.Run(IDC_LOGON_FINGER);
    p.Run(IDC_LOGON_TEST);
    if (switchesShown) {
        EXPECT_EQ(p.Run(IDC_DIS_TEMPLATE), "Disable PBA template \r\n");
        EXPECT_EQ(p.Run(IDC_GET_DIS_TEMPLATE_NUM), "Eff-Finger Number:  1\r\n");
        EXPECT_EQ(p.Run(IDC_EN_TEMPLATE), "Enable PBA Enabletemplate \r\n");
    } else {
        for (int id : {IDC_DIS_TEMPLATE, IDC_GET_DIS_TEMPLATE_NUM, IDC_EN_TEMPLATE}) EXPECT_EQ(p.Run(id), "");
    }

    // Passwords: what StorePW and UpdatePW sent comes back through GetPW.
    const std::string storedPw = p.Run(IDC_STORE_PW);
    ASSERT_TRUE(StartsWith(storedPw, "Store Password  ID : ")) << storedPw;
    p.SetFingerId(IdIn(storedPw));
    const std::string firstLine = p.Run(IDC_GET_PW).substr(0, 35);
    EXPECT_TRUE(StartsWith(firstLine, "Get Password  ID : 3")) << firstLine;
    EXPECT_NE(p.Run(IDC_UPDATE_PW).find("UpdatePBAPassword ID : "), std::string::npos);
    EXPECT_NE(p.Run(IDC_GET_PW).substr(0, 35), firstLine);  // the update password differs
    EXPECT_NE(p.Run(IDC_LIST_PW).find(" Eff. PassW ID = " + std::to_string(IdIn(storedPw)) + "\r\n"), std::string::npos);
    EXPECT_EQ(p.Run(IDC_GET_PW_NUM), "Eff-PassW Number:  1\r\n");
    EXPECT_EQ(p.Run(IDC_DEL_PW), "Del Password Success\r\n");
    EXPECT_TRUE(StartsWith(p.Run(IDC_GET_PW), "Get Password Fail, Return "));

    // The record goes; reading it again is an ordinary failure with its box.
    p.SetFingerId(fingerId);
    EXPECT_EQ(p.Run(IDC_UPDATE_FINGER), "");  // used up by the store until the next Enroll
    p.page->Wnd().EnableWindow(IDC_UPDATE_FINGER, true);
    EXPECT_EQ(p.Run(IDC_UPDATE_FINGER), "UpdateFinger in ID : " + std::to_string(fingerId) + "\r\n");
    EXPECT_EQ(p.Run(IDC_DEL_FINGER), "Del Specific Finger OK \r\n");
    EXPECT_TRUE(StartsWith(p.Run(IDC_GET_FINGER), "PBA:Error Code:  "));
    EXPECT_EQ(p.boxes.Texts(), std::vector<std::string>{"PBA Read Finger Fault"});

    EXPECT_EQ(p.Run(IDC_PBA_DISABLE), "Disable PBA success \r\n");
    EXPECT_NE(p.Run(IDC_PBA_STATUS).find("PBA is Disable \r\n"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Pages, PbaSimWalkthrough,
                         ::testing::Values(PageKind::KV560, PageKind::Attunement, PageKind::HT420),
                         [](const ::testing::TestParamInfo<PageKind>& info) {
                             switch (info.param) {
                                 case PageKind::KV560: return std::string("KV560");
                                 case PageKind::Attunement: return std::string("Attunement");
                                 case PageKind::HT420: return std::string("HT420");
                             }
                             return std::string("Unknown");
                         });

}  // namespace
