#include "sdk/device_list.h"

#include <algorithm>
#include <cstring>

#include "platform/format.h"

namespace sdk {
namespace {

// A fixed-size text field as the module filled it; a field without its NUL
// ends at the field's end.
template <size_t N> std::string Field(const char (&text)[N]) { return std::string(text, strnlen(text, N)); }

}  // namespace

DeviceListing ListDevices(const HalvardSensorModule& module) {
    DeviceListing listing;
    if (module.list_devices == nullptr) {
        listing.error = "the sensor library cannot list its devices";
        return listing;
    }
    std::vector<HalvardDeviceInfo> infos(16);
    int32_t count = module.list_devices(infos.data(), static_cast<int32_t>(infos.size()));
    if (count > static_cast<int32_t>(infos.size())) {
        // More than the first guess: ask again with room for all (the number
        // may have changed in between, so the second answer counts).
        infos.assign(static_cast<size_t>(std::min(count, kMaxListedDevices)), HalvardDeviceInfo{});
        count = module.list_devices(infos.data(), static_cast<int32_t>(infos.size()));
    }
    if (count < 0) {
        listing.error = platform::Format("listing the devices failed (0x%08X)", static_cast<uint32_t>(count));
        if (const std::string why = LastErrorText(module); !why.empty()) listing.error += ": " + why;
        return listing;
    }
    listing.listed = true;
    const auto filled = static_cast<size_t>(std::min<int32_t>(count, static_cast<int32_t>(infos.size())));
    for (size_t i = 0; i < filled; ++i) {
        const HalvardDeviceInfo& info = infos[i];
        listing.devices.push_back({info.index < 0 ? -1 : info.index, info.can_capture != 0, Field(info.name), Field(info.driver)});
    }
    return listing;
}

}  // namespace sdk
