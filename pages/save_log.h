// Saving a page's output log to a text file, for the engineer's reports.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace pages {

class CBasePage;

// Writes the log exactly as the page holds it (its bytes, "\r\n" as they are)
// to path: a temporary file beside it is renamed over it, so a failed save
// leaves an existing file whole. Returns the message for the engineer when
// the save fails; the log is never changed. Runs on the GUI thread.
std::optional<std::string> SaveLog(CBasePage& page, const std::filesystem::path& path);

}  // namespace pages
