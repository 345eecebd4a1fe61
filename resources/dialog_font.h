// The font every dialog is laid out in: dialog units are measured against it.
#pragma once

#include <string_view>

namespace res {

inline constexpr std::string_view kDialogFontName = "MS Shell Dlg";
inline constexpr int kDialogFontPoints = 8;

}  // namespace res
