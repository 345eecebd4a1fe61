/*
 * Turns each control code of QRVHT330SetMode into a typed call. Each function builds the p1 and p2
 * that its code takes, makes one call through the SensorLibrary and reads the answer back from its
 * own local buffers. Codes that answer in p1 and take the fixed tag in p2 share QueryWithTag. No
 * function here keeps state; whatever a call sets, such as the model, the device or the capture
 * buffer, is held by the library.
 */
#include "sdk/sensor_modes.h"

#include <algorithm>
#include <iterator>

namespace sdk {

namespace {

// The value of a control code that answers in p1 and takes the fixed text in p2.
std::int32_t QueryWithTag(const SensorLibrary& library, std::int32_t code, std::int32_t initial = 0) {
    // Seeded with initial so that EnrollType's requested type reaches the library. The call's
    // result is not checked, so if nothing is written the caller gets initial back.
    std::int32_t value = initial;
    ModeTag tag = MakeModeTag();
    library.QRVHT330SetMode(code, &value, tag.data());
    return value;
}

}  // namespace

ModeTag MakeModeTag() {
    ModeTag tag{};
    // std::end(kTag) takes in the terminating NUL and ModeTag is sizeof kTag long, so the copy
    // fills the array exactly.
    std::copy(std::begin(kTag), std::end(kTag), tag.begin());
    return tag;
}

void SelectModel(const SensorLibrary& library, std::int32_t model) {
    std::int32_t select = 1;
    library.QRVHT330SetMode(mode::kModelOrTranslate, &select, &model);
}

void QueryAttunementTable(const SensorLibrary& library, HalvardAttunementTable& table) {
    std::int32_t first = 1;
    library.QRVHT330SetMode(mode::kAttunementTable, &first, table);
}

std::uint16_t Version(const SensorLibrary& library) {
    std::int32_t first = 1;
    std::uint16_t version = 0;
    library.QRVHT330SetMode(mode::kVersion, &first, &version);
    return version;
}

ImageSize QueryImageSize(const SensorLibrary& library) {
    std::int32_t query = 3;
    std::array<std::uint8_t, 4> size{};
    library.QRVHT330SetMode(mode::kImage, &query, size.data());
    // Rebuilds the two little-endian uint16_t values: bytes {0x90, 0x01, 0x2C, 0x01} give width
    // 400 and height 300. With no answer all four bytes stay 0.
    return {static_cast<std::uint16_t>(size[0] | (size[1] << 8)), static_cast<std::uint16_t>(size[2] | (size[3] << 8))};
}

void RegisterCaptureBuffer(const SensorLibrary& library, std::uint8_t* buffer) {
    // 0 registers the buffer, which must outlive the calling thread's later captures; they write
    // pixels after its 4 size bytes.
    std::int32_t registerBuffer = 0;
    library.QRVHT330SetMode(mode::kImage, &registerBuffer, buffer);
}

void PassPixels(const SensorLibrary& library, std::uint8_t* pixels) {
    std::int32_t zero = 0;
    library.QRVHT330SetMode(mode::kHt420Pixels, &zero, pixels);
}

std::int32_t FrameRate(const SensorLibrary& library) { return QueryWithTag(library, mode::kFrameRate); }

std::int32_t SwipeVerdict(const SensorLibrary& library) { return QueryWithTag(library, mode::kSwipeVerdict); }

std::int32_t Minutia(const SensorLibrary& library) { return QueryWithTag(library, mode::kMinutia); }

std::int32_t EnrollType(const SensorLibrary& library, std::int32_t requested) {
    return QueryWithTag(library, mode::kEnrollType, requested);
}

std::int32_t MatchScore(const SensorLibrary& library) { return QueryWithTag(library, mode::kMatchScore); }

std::optional<std::int32_t> DeviceCount(const SensorLibrary& library) {
    std::int32_t count = 0;
    ModeTag tag = MakeModeTag();
    // A zero result from the call counts as a refusal, so it is never read as zero devices.
    if (library.QRVHT330SetMode(mode::kDeviceCount, &count, tag.data()) == 0) return std::nullopt;
    return count;
}

bool SelectDevice(const SensorLibrary& library, std::int32_t device) {
    std::int32_t select = 1;
    // The index travels in p2, not p1.
    return library.QRVHT330SetMode(mode::kSelectDevice, &select, &device) != 0;
}

void SetLedMask(const SensorLibrary& library, std::int32_t mask) {
    ModeTag tag = MakeModeTag();
    library.QRVHT330SetMode(mode::kLedMask, &mask, tag.data());
}

void SetLedState(const SensorLibrary& library, bool on, std::int32_t holdMs) {
    std::array<std::uint8_t, 2> state{0, static_cast<std::uint8_t>(on ? 1 : 0)};
    library.QRVHT330SetMode(mode::kLedState, &holdMs, state.data());
}

}  // namespace sdk
