// Writing a file so that readers see either the old file or the whole new one.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>

namespace imaging {

// Writes bytes to a temporary file beside target, then renames it over target.
// Returns an error text with the system's reason when any step fails; the
// temporary file is removed then and target is left as it was.
std::optional<std::string> WriteFileAtomically(const std::filesystem::path& target,
                                               std::span<const std::uint8_t> bytes);

}  // namespace imaging
