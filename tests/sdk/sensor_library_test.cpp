// Binding the entry points by ordinal and translating codes.
#include <gtest/gtest.h>

#include "sdk/sensor_library.h"
#include "tests/support/fake_sensor_library.h"

namespace {

using testing_support::FakeSensorLibrary;

TEST(SensorLibrary, BindsEveryEntryPointOfACompleteModule) {
    FakeSensorLibrary fake;
    sdk::SensorLibrary library(fake.Module());
    EXPECT_TRUE(library.Complete());
    EXPECT_EQ(library.SensorOpen(), 0);
    // A complete module reports no gaps, and the fake records exactly one call, for SensorOpen.
    // Binding therefore made no calls.
    EXPECT_EQ(fake.Calls(), std::vector<std::string>{"SensorOpen()"});
}

TEST(SensorLibrary, NamesEveryMissingOrdinal) {
    FakeSensorLibrary fake;
    fake.RemoveOrdinal(HSO_CaptureImage);
    fake.RemoveOrdinal(HSO_PbaGetSolutionType);
    sdk::SensorLibrary library(fake.Module());
    EXPECT_FALSE(library.Complete());
    // Missing entries are named with their ordinals, in ordinal order.
    EXPECT_EQ(library.MissingEntryPoints(),
              (std::vector<std::string>{"CaptureImage (ordinal 3)", "PbaGetSolutionType (ordinal 76)"}));
}

TEST(SensorLibrary, AShortTableMissesTheOrdinalsBeyondIt) {
    FakeSensorLibrary fake;
    HalvardSensorModule shortModule = fake.Module();
    // Ordinals past entry_count count as missing even though the table holds them; the first one
    // reported is ordinal 44.
    shortModule.entry_count = 40;
    sdk::SensorLibrary library(shortModule);
    ASSERT_FALSE(library.Complete());
    EXPECT_EQ(library.MissingEntryPoints().front(), "NavigationSetCallback (ordinal 44)");
}

TEST(SensorLibrary, FormatSdkErrorTranslatesThroughCode999With801) {
    FakeSensorLibrary fake;
    sdk::SensorLibrary library(fake.Module());
    EXPECT_EQ(library.FormatSdkError(0), 1);
    EXPECT_EQ(library.FormatSdkError(int32_t(0x80000000u | 120)), -120);
    // Each translation is one QRVHT330SetMode call with 999 and 801 first and the code last.
    // 0x80000000 | 120 appears as -2147483528, which is -2147483648 plus 120.
    EXPECT_EQ(fake.Calls(), (std::vector<std::string>{"QRVHT330SetMode(999, 801, 0)",
                                                      "QRVHT330SetMode(999, 801, -2147483528)"}));
}

}  // namespace
