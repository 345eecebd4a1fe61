// The libfprint module loaded the way the application loads it (dlopen by
// path, the descriptor, entry points by ordinal), against this process's
// virtual image device unless a test asks for no device at all.
#pragma once

#include <dlfcn.h>

#include <array>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "sensor_module_abi.h"
#include "virtual_reader.h"

namespace fprint_test {

inline const HalvardSensorModule& LoadFprintModule() {
    static const HalvardSensorModule* descriptor = [] {
        void* handle = dlopen(HALVARD_FPRINT_MODULE_PATH, RTLD_NOW | RTLD_LOCAL);  // kept for the process
        if (!handle) throw std::runtime_error(std::string("dlopen: ") + dlerror());
        auto get = reinterpret_cast<HalvardSensorModuleFn>(dlsym(handle, HALVARD_SENSOR_MODULE_SYMBOL));
        if (!get) throw std::runtime_error("no halvard_sensor_module");
        return get();
    }();
    return *descriptor;
}

inline int32_t ReasonOf(int32_t code) { return halvard_reason_of(code); }

// The entry points the tests call, under their own names.
struct FprintSensor {
    const HalvardSensorModule& m = LoadFprintModule();
    template <typename Fn> Fn Entry(int ordinal) const { return reinterpret_cast<Fn>(m.entries[ordinal]); }

    HalvardSensorOpenFn SensorOpen = Entry<HalvardSensorOpenFn>(HSO_SensorOpen);
    HalvardCaptureImageFn CaptureImage = Entry<HalvardCaptureImageFn>(HSO_CaptureImage);
    HalvardCreateEnrollTemplateFn CreateEnrollTemplate = Entry<HalvardCreateEnrollTemplateFn>(HSO_CreateEnrollTemplate);
    HalvardIdentifyBeginFn IdentifyBegin = Entry<HalvardIdentifyBeginFn>(HSO_IdentifyBegin);
    HalvardMatchTemplateFn MatchTemplate = Entry<HalvardMatchTemplateFn>(HSO_MatchTemplate);
    HalvardIdentifyEndFn IdentifyEnd = Entry<HalvardIdentifyEndFn>(HSO_IdentifyEnd);
    HalvardDevicePresentFn DevicePresent = Entry<HalvardDevicePresentFn>(HSO_DevicePresent);
    HalvardSensorAbortFn SensorAbort = Entry<HalvardSensorAbortFn>(HSO_SensorAbort);
    HalvardQRVHT330SetModeFn SetMode = Entry<HalvardQRVHT330SetModeFn>(HSO_QRVHT330SetMode);

    int32_t QueryInt(int32_t code) const {
        int32_t value = -1;
        static char tag[] = "VEdari";
        SetMode(code, &value, tag);
        return value;
    }
    int32_t DeviceCount() const {
        int32_t count = -1;
        SetMode(HSM_DeviceCount, &count, nullptr);
        return count;
    }
    int32_t Select(int32_t index) const { return SetMode(HSM_SelectDevice, nullptr, &index); }
    std::pair<int, int> ImageSize() const {
        int32_t three = HSI_QuerySize;
        uint8_t size[4] = {};
        SetMode(HSM_Image, &three, size);
        return {size[0] | (size[1] << 8), size[2] | (size[3] << 8)};
    }
    int32_t RegisterCaptureBuffer(uint8_t* buffer) const {
        int32_t zero = HSI_RegisterCaptureBuffer;
        return SetMode(HSM_Image, &zero, buffer);
    }
    int32_t FormatSdkError(int32_t raw) const {
        int32_t selector = HSX_TranslateHt420;
        SetMode(HSM_ModelOrTranslate, &selector, &raw);
        return raw;
    }
    int32_t Capture(std::array<uint8_t, 500>& features, int32_t& length, int32_t timeoutMs = 5000) const {
        std::vector<uint8_t> work1(22500), work2(9216);
        return CaptureImage(work1.data(), work2.data(), features.data(), &length, timeoutMs);
    }
};

}  // namespace fprint_test
