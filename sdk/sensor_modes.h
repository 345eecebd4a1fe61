// The control codes of QRVHT330SetMode as typed calls: each passes its code
// with the arguments that code takes, so no caller builds them by hand.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "sdk/sensor_library.h"

namespace sdk {

// A writable copy of the fixed text several control codes take in p2 (the
// library's signature wants a mutable pointer).
using ModeTag = std::array<char, sizeof kTag>;
ModeTag MakeModeTag();

struct ImageSize {
    std::uint16_t width = 0;
    std::uint16_t height = 0;
};

// Page set-up and activation.
void SelectModel(const SensorLibrary& library, std::int32_t model);
// The library fills in the Attunement entry table it offers, if any.
void QueryAttunementTable(const SensorLibrary& library, HalvardAttunementTable& table);
// Low byte major, high byte minor; 0 unless the library answers.
std::uint16_t Version(const SensorLibrary& library);
// 0 x 0 unless the library answers.
ImageSize QueryImageSize(const SensorLibrary& library);

// Capturing.
// Hands the capture buffer to the library; it writes the image size into its header.
void RegisterCaptureBuffer(const SensorLibrary& library, std::uint8_t* buffer);
// Passes captured pixels on for the library to show (HT420).
void PassPixels(const SensorLibrary& library, std::uint8_t* pixels);
std::int32_t FrameRate(const SensorLibrary& library);
std::int32_t SwipeVerdict(const SensorLibrary& library);
std::int32_t Minutia(const SensorLibrary& library);
// The enroll type the library uses when asked for `requested`.
std::int32_t EnrollType(const SensorLibrary& library, std::int32_t requested);
// The score of the last MatchTemplate.
std::int32_t MatchScore(const SensorLibrary& library);

// Devices.
// nullopt when the library refuses the query.
std::optional<std::int32_t> DeviceCount(const SensorLibrary& library);
// False when the library refuses the selection.
bool SelectDevice(const SensorLibrary& library, std::int32_t device);

// LED.
void SetLedMask(const SensorLibrary& library, std::int32_t mask);
// Switches the LED on or off and holds that state for holdMs.
void SetLedState(const SensorLibrary& library, bool on, std::int32_t holdMs);

}  // namespace sdk
