#include "sdk/sensor_library.h"

#include "sdk/last_error_text.h"

namespace sdk {

// Every ordinal has its slot in a table of HSO_OrdinalLimit entries; slot 0 stays empty.
#define HALVARD_X_CHECK(ordinal, name, ret, params, args) \
    static_assert((ordinal) > 0 && (ordinal) < HSO_OrdinalLimit, #name " lies outside the entry table");
HALVARD_SENSOR_ENTRY_POINTS(HALVARD_X_CHECK)
#undef HALVARD_X_CHECK

template <typename Fn> Fn SensorLibrary::Bind(int ordinal, const char* name) {
    HalvardAnyFn entry = nullptr;
    if (module_.entries != nullptr && static_cast<uint32_t>(ordinal) < module_.entry_count)
        entry = module_.entries[ordinal];
    if (entry == nullptr) {
        missing_.push_back(std::string(name) + " (ordinal " + std::to_string(ordinal) + ")");
        return nullptr;
    }
    // The table stores every entry point as a generic function pointer; casting
    // back to the entry point's own type before calling is well defined.
    return reinterpret_cast<Fn>(entry);
}

SensorLibrary::SensorLibrary(const HalvardSensorModule& module) : module_(module) {
#define HALVARD_X_BIND(ordinal, name, ret, params, args) name##_ = Bind<Halvard##name##Fn>(HSO_##name, #name);
    HALVARD_SENSOR_ENTRY_POINTS(HALVARD_X_BIND)
#undef HALVARD_X_BIND
    if (module_.last_error == nullptr) missing_.push_back("last_error (the failure code of byte-result calls)");
}

#define HALVARD_X_FORWARD(ordinal, name, ret, params, args) \
    ret SensorLibrary::name params const { return name##_ args; }
HALVARD_SENSOR_ENTRY_POINTS(HALVARD_X_FORWARD)
#undef HALVARD_X_FORWARD

int32_t SensorLibrary::GetLastError() const { return module_.last_error(); }

std::string SensorLibrary::LastErrorText() const { return sdk::LastErrorText(module_); }

int32_t SensorLibrary::FormatSdkError(int32_t result) const {
    int32_t translate = HSX_TranslateHt420;
    int32_t code = result;
    QRVHT330SetMode_(HSM_ModelOrTranslate, &translate, &code);
    return code;
}

}  // namespace sdk
