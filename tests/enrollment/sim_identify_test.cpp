// End to end with the simulated sensor: enroll on the KV560 page, identify on
// the HT420 page, learn on the Attunement page.
#include <gtest/gtest.h>

#include "enrollment/template_file.h"
#include "resources/resource_ids.h"
#include "tests/enrollment/sim_pages.h"
#include "tests/enrollment/template_fixtures.h"

namespace {

using namespace enrollment_test;
using pages::PageKind;

TEST(SimulatedSensor, AFingerEnrolledOnOnePageIsIdentifiedAndLearnedOnTheOthers) {
    SimPages sim(HALVARD_SIM_MODULE_PATH);
    ASSERT_TRUE(sim.Loaded()) << sim.LoadError();

    // Enroll finger 1 as "Alice" on the KV560 page.
    sim.SetFinger(1);
    ASSERT_TRUE(sim.Click(PageKind::KV560, IDC_GETIMAGE3));
    ASSERT_TRUE(sim.Enabled(PageKind::KV560, IDC_ENROLL)) << sim.Text(PageKind::KV560, IDC_OUTPUT);
    sim.Type(PageKind::KV560, IDC_USERNAME, "Alice");
    sim.Click(PageKind::KV560, IDC_ENROLL);
    const Bytes enrolled = ReadFile(enrollment::kTemplateFileName);
    ASSERT_EQ(enrolled.size(), 512u);
    EXPECT_EQ(std::string(enrolled.begin(), enrolled.begin() + 12), std::string("Alice\0\0\0\0\0\0\0", 12));

    // The same finger is found on the HT420 page; another finger is not.
    ASSERT_TRUE(sim.Click(PageKind::HT420, IDC_GETIMAGE));
    sim.Click(PageKind::HT420, IDC_IDENTIFY);
    EXPECT_EQ(sim.Text(PageKind::HT420, IDC_USERNAME), "Alice") << sim.Text(PageKind::HT420, IDC_OUTPUT);
    sim.SetFinger(2);
    ASSERT_TRUE(sim.Click(PageKind::HT420, IDC_GETIMAGE));
    sim.Click(PageKind::HT420, IDC_IDENTIFY);
    EXPECT_EQ(sim.Text(PageKind::HT420, IDC_USERNAME), "Failed");

    // On the Attunement page finger 1 is identified. The library advises
    // learning only for a match that is good but not excellent, as a poorer
    // swipe gives; capture again until it does.
    sim.SetFinger(1);
    bool learned = false;
    for (int attempt = 0; attempt < 20 && !learned; ++attempt) {
        sim.PushVerdict(attempt % 2 == 0 ? 6 : 5);  // cut off at the bottom, bad quality
        ASSERT_TRUE(sim.Click(PageKind::Attunement, IDC_L_GETIMAGE));
        sim.Click(PageKind::Attunement, IDC_L_IDENTIFY);
        if (sim.Text(PageKind::Attunement, IDC_USERNAME) != "Alice") continue;
        sim.Click(PageKind::Attunement, IDC_ESTIMATE);
        if (!sim.Enabled(PageKind::Attunement, IDC_LEARNING)) continue;
        const std::string log = sim.Text(PageKind::Attunement, IDC_OUTPUT);
        sim.Click(PageKind::Attunement, IDC_LEARNING);
        EXPECT_EQ(sim.Text(PageKind::Attunement, IDC_OUTPUT), log);  // a successful learning logs nothing
        learned = true;
    }
    ASSERT_TRUE(learned) << sim.Text(PageKind::Attunement, IDC_OUTPUT);
    const Bytes after = ReadFile(enrollment::kTemplateFileName);
    const auto changed = DifferingOffsets(enrolled, after);
    ASSERT_FALSE(changed.empty());
    EXPECT_GE(changed.front(), 12u);
    EXPECT_LE(changed.back(), 511u);
    EXPECT_EQ(after.size(), 512u);

    // The learned template still identifies the finger.
    ASSERT_TRUE(sim.Click(PageKind::HT420, IDC_GETIMAGE));
    sim.Click(PageKind::HT420, IDC_IDENTIFY);
    EXPECT_EQ(sim.Text(PageKind::HT420, IDC_USERNAME), "Alice");
}

}  // namespace
