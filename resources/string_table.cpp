// The string table: texts the shell loads by id.
#include <array>
#include <utility>

#include "resources/dialog_template.h"
#include "resources/resource_ids.h"

namespace res {
namespace {

constexpr std::array<std::pair<int, std::string_view>, 2> kStrings{{
    {IDS_APP_TITLE, "Corvane Fingerprint Sensor USB Device UnitTest Tool"},
    {IDS_ABOUTBOX, "&About Halvard..."},
}};

}  // namespace

std::string_view LoadString(int stringId) {
    for (const auto& [id, text] : kStrings)
        if (id == stringId) return text;
    return {};
}

}  // namespace res
