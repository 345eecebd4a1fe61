// Start-up dialog: the engineer picks the sensor interface the main window opens on.
#include <array>

#include "resources/control_builders.h"
#include "resources/dialog_font.h"
#include "resources/dialog_table.h"
#include "resources/resource_ids.h"

namespace res::detail {
namespace {

using namespace build;

constexpr std::string_view kInterfaceGroup = "Select Interface";

// Radios stacked in the group box on the left, OK and Cancel stacked on the right.
constexpr std::array kControls{
    GroupBox(kInterfaceGroup, {7, 7, 110, 60}),
    Radio(IDC_RADIO_HT420, "HT420", {20, 24, 80, 10}, kInterfaceGroup, kGroupStart),
    Radio(IDC_RADIO_KV560, "KV560", {20, 44, 80, 10}, kInterfaceGroup),
    DefaultButton(IDOK, "OK", {129, 11, 50, 14}),
    Button(IDCANCEL, "Cancel", {129, 31, 50, 14}),
};

constexpr DialogTemplate kDialog{
    .id = IDD_DEVICE_SELECT,
    .caption = "Corvane Fingerprint Sensor UT Tool",
    .size = {0, 0, 186, 74},
    .fontName = kDialogFontName,
    .fontPoints = kDialogFontPoints,
    .controls = kControls,
};

}  // namespace

const DialogTemplate& DeviceSelectDialog() { return kDialog; }

}  // namespace res::detail
