// The 500-byte feature layout: what version 2 keeps, how a set too large for
// the buffer is fitted, that templates of the first version still read, and
// that nothing else reads as a feature set.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <numbers>

#include "feature_set.h"

namespace halvard::fingerprint {
namespace {

// Builds a columns by rows field at kFlowBlock spacing; every seventh cell is 0, and the others
// cycle through 1 to kOrientationSteps.
OrientationField Flow(int columns, int rows, int originX = 32, int originY = 48) {
    OrientationField flow;
    flow.blockSize = kFlowBlock;
    flow.originX = originX;
    flow.originY = originY;
    flow.columns = columns;
    flow.rows = rows;
    for (int i = 0; i < columns * rows; ++i) flow.cells.push_back(static_cast<uint8_t>(i % 7 == 0 ? 0 : 1 + i % kOrientationSteps));
    return flow;
}

// x steps by 9 from x0, so the default starts negative; y falls by 4 from 600; odd indices are
// bifurcations; weight is 100 - i.
std::vector<Minutia> Minutiae(int n, float x0 = -40) {
    std::vector<Minutia> out;
    for (int i = 0; i < n; ++i) out.push_back({x0 + float(9 * i), float(600 - 4 * i), float(i) * 0.21f, i % 2 == 1, uint8_t(100 - i)});
    return out;
}

TEST(FeatureLayout, KeepsMinutiaeAndFlowIncludingNegativeAndLargePositions) {
    // Forty minutiae span x from -40 to 311 and y from 600 down to 444, with a 12 by 9 flow.
    FeatureSet set{FeatureKind::Template, Minutiae(40), Flow(12, 9)};
    std::array<uint8_t, kFeatureBufferBytes> bytes{};
    const int used = EncodeFeatures(set, bytes);
    // Flow cells pack two to a byte, rounding up: 108 cells take 54 bytes after the header and the
    // 40 records.
    EXPECT_EQ(used, kFeatureHeaderBytes + 40 * kMinutiaRecordBytes + (12 * 9 + 1) / 2);
    const auto decoded = DecodeFeatures(bytes);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->kind, FeatureKind::Template);
    EXPECT_EQ(decoded->flow, set.flow);
    ASSERT_EQ(decoded->minutiae.size(), set.minutiae.size());
    for (size_t i = 0; i < set.minutiae.size(); ++i) {
        EXPECT_EQ(decoded->minutiae[i].x, set.minutiae[i].x);
        EXPECT_EQ(decoded->minutiae[i].y, set.minutiae[i].y);
        // Direction is the only field kept coarsely: it may drift by pi/256, while every other
        // field must come back exact.
        EXPECT_LE(std::fabs(WrapAngle(decoded->minutiae[i].direction - set.minutiae[i].direction)), std::numbers::pi_v<float> / 256 + 1e-5f);
        EXPECT_EQ(decoded->minutiae[i].bifurcation, set.minutiae[i].bifurcation);
        EXPECT_EQ(decoded->minutiae[i].weight, set.minutiae[i].weight);
    }
}

// A large flow gives way to minutiae: coarser blocks first, none at last, but
// never below kMinutiaeBeforeFlow minutiae while the set has them.
TEST(FeatureLayout, FitsTheFlowBeforeDroppingMinutiae) {
    struct Case {
        const char* what;
        int minutiae, columns, rows;
        int blockSize;  // of the flow kept; 0 none
        int kept;       // minutiae kept
    };
    // In the third case a 10 by 10 flow takes 50 bytes, and the minutiae get whole records in what
    // remains; in the last case no flow is kept and the minutiae stop at kMaxMinutiae.
    const Case cases[] = {
        {"both fit", 50, 20, 20, kFlowBlock, 50},
        {"the flow in coarser blocks", 70, 30, 30, 2 * kFlowBlock, 70},
        {"many minutiae and a small flow share the room", 96, 10, 10, kFlowBlock, (kFeatureBufferBytes - kFeatureHeaderBytes - 50) / kMinutiaRecordBytes},
        {"a flow that never fits", 96, 255, 255, 0, kMaxMinutiae},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const FeatureSet fitted = FittedToBuffer(FeatureSet{FeatureKind::Capture, Minutiae(c.minutiae), Flow(c.columns, c.rows)});
        EXPECT_EQ(fitted.flow.blockSize, c.blockSize);
        EXPECT_EQ(static_cast<int>(fitted.minutiae.size()), c.kept);
        std::array<uint8_t, kFeatureBufferBytes> bytes{};
        // Whatever is kept must fit the buffer and decode to the same flow.
        EXPECT_LE(EncodeFeatures(fitted, bytes), kFeatureBufferBytes);
        const auto decoded = DecodeFeatures(bytes);
        ASSERT_TRUE(decoded);
        EXPECT_EQ(decoded->flow, fitted.flow);
    }
}

// A template written before flows were kept: 8 header bytes, 6-byte records.
TEST(FeatureLayout, FirstVersionTemplatesStillRead) {
    std::array<uint8_t, kFeatureBufferBytes> bytes{};
    // Magic, version 1, then kind 2, which reads as Template, and a count of two minutiae.
    const uint8_t header[] = {'H', 'F', 1, 2, 2, 50, 0, 0};
    std::memcpy(bytes.data(), header, sizeof header);
    // Positions are little-endian signed 16-bit values (0xFFF6 is -10); 64 of 256 steps is a
    // quarter turn; in 0x83 the top bit marks the bifurcation and the low bits the weight.
    const uint8_t records[] = {0x2C, 0x01, 0xF6, 0xFF, 64, 0x83,   // x 300, y -10, a quarter turn, bifurcation seen 3 times
                               0x05, 0x00, 0x07, 0x00, 0, 0x01};
    std::memcpy(bytes.data() + 8, records, sizeof records);
    const auto set = DecodeFeatures(bytes);
    ASSERT_TRUE(set);
    EXPECT_EQ(set->kind, FeatureKind::Template);
    ASSERT_EQ(set->minutiae.size(), 2u);
    EXPECT_EQ(set->minutiae[0].x, 300);
    EXPECT_EQ(set->minutiae[0].y, -10);
    EXPECT_NEAR(set->minutiae[0].direction, std::numbers::pi_v<float> / 2, 1e-5f);
    EXPECT_TRUE(set->minutiae[0].bifurcation);
    EXPECT_EQ(set->minutiae[0].weight, 3);
    // A first-version template has no flow, so the flow reads as empty.
    EXPECT_TRUE(set->flow.Empty());
}

TEST(FeatureLayout, RefusesWhatIsNotAFeatureSet) {
    std::array<uint8_t, kFeatureBufferBytes> good{};
    EncodeFeatures(FeatureSet{FeatureKind::Capture, Minutiae(30), Flow(10, 10)}, good);
    struct Case {
        const char* what;
        size_t offset;
        uint8_t value;
        size_t size;
    };
    // Each case sets one byte of a good encoding or cuts its length; the cut cases write 'H', the
    // magic's first byte, so only their length is wrong.
    const Case cases[] = {
        {"magic", 0, 'X', kFeatureBufferBytes},
        {"version", 2, 3, kFeatureBufferBytes},
        {"kind", 3, 7, kFeatureBufferBytes},
        {"too many minutiae", 4, kMaxMinutiae + 1, kFeatureBufferBytes},
        {"a flow of no columns", 13, 0, kFeatureBufferBytes},
        {"a flow beyond the buffer", 14, 255, kFeatureBufferBytes},
        {"cut short", 0, 'H', kFeatureHeaderBytes + 10},
        {"no header", 0, 'H', 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto bytes = good;
        bytes[c.offset] = c.value;
        EXPECT_FALSE(DecodeFeatures(std::span<const uint8_t>(bytes).first(c.size)));
    }
    // The undamaged buffer still decodes, so each refusal above comes from its single change.
    EXPECT_TRUE(DecodeFeatures(good));
    // A null pointer is refused even when it is given a full-size length.
    EXPECT_FALSE(ReadFeatureBuffer(nullptr, kFeatureBufferBytes));
}

}  // namespace
}  // namespace halvard::fingerprint
