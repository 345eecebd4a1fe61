// The sensor library as the pages see it: every entry point under its own
// name, bound by ordinal from a loaded module (see sensor_module_abi.h).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "sdk/sensor_module_abi.h"

namespace sdk {

// Codes of the multiplexed control call QRVHT330SetMode, under the names
// the pages use (the interface header defines them).
namespace mode {
inline constexpr int32_t kAttunementTable = HSM_AttunementTable;
inline constexpr int32_t kEnrollType = HSM_EnrollType;
inline constexpr int32_t kDeviceCount = HSM_DeviceCount;
inline constexpr int32_t kSelectDevice = HSM_SelectDevice;
inline constexpr int32_t kMatchScore = HSM_MatchScore;
inline constexpr int32_t kImage = HSM_Image;
inline constexpr int32_t kMinutia = HSM_MinutiaCount;
inline constexpr int32_t kVersion = HSM_Version;
inline constexpr int32_t kHt420Pixels = HSM_Ht420Pixels;
inline constexpr int32_t kSwipeVerdict = HSM_SwipeVerdict;
inline constexpr int32_t kFrameRate = HSM_FrameRate;
inline constexpr int32_t kLedMask = HSM_LedMask;
inline constexpr int32_t kLedState = HSM_LedState;
inline constexpr int32_t kModelOrTranslate = HSM_ModelOrTranslate;
}  // namespace mode

// The fixed text passed in p2 of several control codes.
inline constexpr char kTag[] = "VEdari";

class SensorLibrary {
public:
    // Binds every entry point from the module's table. Ordinals the pages call
    // that the module lacks are listed in MissingOrdinals().
    explicit SensorLibrary(const HalvardSensorModule& module);

    // The ordinals (with names) the pages call that the module does not supply.
    const std::vector<std::string>& MissingEntryPoints() const { return missing_; }
    bool Complete() const { return missing_.empty(); }
    // The module's descriptor: its description and device list.
    const HalvardSensorModule& Module() const { return module_; }

    // Every entry point of the interface header, under its own name.
#define HALVARD_X_DECLARE(ordinal, name, ret, params, args) ret name params const;
    HALVARD_SENSOR_ENTRY_POINTS(HALVARD_X_DECLARE)
#undef HALVARD_X_DECLARE

    // The calling thread's failure code of its last byte-result call.
    int32_t GetLastError() const;

    // Translates a result code into the HT420 convention (control code 999 with 801).
    int32_t FormatSdkError(int32_t result) const;

private:
    template <typename Fn> Fn Bind(int ordinal, const char* name);

    const HalvardSensorModule& module_;
    std::vector<std::string> missing_;

#define HALVARD_X_POINTER(ordinal, name, ret, params, args) Halvard##name##Fn name##_ = nullptr;
    HALVARD_SENSOR_ENTRY_POINTS(HALVARD_X_POINTER)
#undef HALVARD_X_POINTER
};

}  // namespace sdk
