// The line that shows a sensor module's reason for a failure in a page's
// output log, right after the failure line the page writes.
#pragma once

#include <string>
#include <string_view>

namespace pages {

// What stands in front of the module's text.
inline constexpr std::string_view kReasonPrefix = "  reader: ";

// The module's UTF-8 text as one line of the log's Latin-1: line breaks,
// tabs and other control characters become single blanks (runs collapsed,
// ends trimmed); characters outside Latin-1 become their plain stand-in
// (quotes, dashes, "...") or '?'. Bytes that are not UTF-8 are read as
// Latin-1; a character cut off at the end is dropped.
std::string OneLatin1Line(std::string_view utf8);

// "  reader: <text>\r\n", or empty when the module's text shows nothing.
std::string ReasonLine(std::string_view moduleText);

}  // namespace pages
