// The charts of a session report: quality and frame rate over the session,
// the verdict counts and the quality spread, and the small pictures of the
// saved images, all as data URIs for the report page.
#pragma once

#include "report/session_report.h"

namespace report::qt {

// Draws the charts and encodes the thumbnails of the session (GUI thread).
ReportPictures SessionPictures(const SessionSnapshot& session, const ReportHeader& header);

// Writes the session's report to path and its capture table as CSV beside it
// (see WriteReportFiles); returns the message for the engineer on failure.
std::optional<std::string> SaveSessionReport(const SessionRecord& record, const ReportHeader& header,
                                             const std::filesystem::path& path);

}  // namespace report::qt
