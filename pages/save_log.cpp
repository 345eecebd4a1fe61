/*
 * Writes the output field's text through the platform's atomic file write, and turns an empty path
 * or a write error into one sentence for the engineer.
 */
#include "pages/save_log.h"

#include <cstdint>
#include <span>

#include "pages/base_page.h"
#include "platform/file.h"
#include "resources/resource_ids.h"

namespace pages {

std::optional<std::string> SaveLog(CBasePage& page, const std::filesystem::path& path) {
    if (path.empty()) return std::string("The log was not saved: no file name was given.");
    const std::string& text = page.Wnd().Get(IDC_OUTPUT).text;
    // The span views the string's own bytes, so no encoding step touches them.
    const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
    if (auto error = platform::WriteFileAtomically(path, bytes)) return "The log was not saved: " + *error + ".";
    return std::nullopt;
}

}  // namespace pages
