// A loaded sensor module's entry points under their own names, bound by
// ordinal from its descriptor as the application binds them, plus the
// control-code calls the module tests share. Header-only: module tests link
// nothing of the application.
#pragma once

#include <array>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "sensor_module_abi.h"

namespace testing_support {

struct ModuleCalls {
    explicit ModuleCalls(const HalvardSensorModule& module) : descriptor(module) {}

    template <typename Fn> Fn Entry(int ordinal) const {
        if (ordinal <= 0 || static_cast<uint32_t>(ordinal) >= descriptor.entry_count || !descriptor.entries[ordinal])
            throw std::runtime_error("missing entry " + std::to_string(ordinal));
        return reinterpret_cast<Fn>(descriptor.entries[ordinal]);
    }

    const HalvardSensorModule& descriptor;
#define HALVARD_X_MEMBER(ordinal, name, ret, params, args) Halvard##name##Fn name = Entry<Halvard##name##Fn>(HSO_##name);
    HALVARD_SENSOR_ENTRY_POINTS(HALVARD_X_MEMBER)
#undef HALVARD_X_MEMBER
    HalvardQRVHT330SetModeFn SetMode = QRVHT330SetMode;

    // A control code answering one integer in p1 (the tag in p2); -1 when it leaves it alone.
    int32_t QueryInt(int32_t code) const {
        int32_t value = -1;
        static char tag[] = "VEdari";
        SetMode(code, &value, tag);
        return value;
    }
    int32_t DeviceCount() const { return QueryInt(HSM_DeviceCount); }
    int32_t Select(int32_t index) const { return SetMode(HSM_SelectDevice, nullptr, &index); }
    int32_t SelectModel(int32_t model) const {
        int32_t one = HSX_SelectModel;
        return SetMode(HSM_ModelOrTranslate, &one, &model);
    }
    // The HT420 translation, as the application's FormatSdkError asks for it.
    int32_t FormatSdkError(int32_t raw) const {
        int32_t selector = HSX_TranslateHt420;
        SetMode(HSM_ModelOrTranslate, &selector, &raw);
        return raw;
    }
    // Image size as code 603 with the size request answers it.
    std::pair<int, int> ImageSize() const {
        int32_t request = HSI_QuerySize;
        uint8_t size[4] = {};
        SetMode(HSM_Image, &request, size);
        return {size[0] | (size[1] << 8), size[2] | (size[3] << 8)};
    }
    int32_t RegisterCaptureBuffer(uint8_t* buffer) const {
        int32_t request = HSI_RegisterCaptureBuffer;
        return SetMode(HSM_Image, &request, buffer);
    }
    int32_t Capture(std::array<uint8_t, 500>& features, int32_t& length, int32_t timeoutMs = 5000) const {
        std::vector<uint8_t> work1(22500), work2(9216);
        return CaptureImage(work1.data(), work2.data(), features.data(), &length, timeoutMs);
    }
};

}  // namespace testing_support
