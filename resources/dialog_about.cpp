// The About box opened from the main window's system menu.
#include <array>

#include "resources/control_builders.h"
#include "resources/dialog_font.h"
#include "resources/dialog_table.h"
#include "resources/resource_ids.h"

namespace res::detail {
namespace {

using namespace build;

// The icon has neither caption nor label, so Named gives it an accessible name; the two labels
// name no control (labelFor -1) but carry ids so code can change their text.
constexpr std::array kControls{
    Named(Control(-1, ControlKind::Icon, {}, {11, 14, 21, 20}), "Application icon"),
    Label("Halvard Version 1.1", {42, 12, 124, 8}, -1, {}, kNone, IDC_ABOUT_VERSION),
    Label("Released 12 December 2026", {42, 26, 124, 8}, -1, {}, kNone, IDC_ABOUT_DATE),
    DefaultButton(IDOK, "OK", {178, 7, 50, 14}),
};

constexpr DialogTemplate kDialog{
    .id = IDD_ABOUTBOX,
    .caption = "About Halvard",
    .size = {0, 0, 235, 48},
    .fontName = kDialogFontName,
    .fontPoints = kDialogFontPoints,
    .controls = kControls,
};

}  // namespace

// Returns a reference to a namespace-scope constexpr object, valid for the whole program.
const DialogTemplate& AboutDialog() { return kDialog; }

}  // namespace res::detail
