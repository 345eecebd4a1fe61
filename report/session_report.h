// The session report of a page: one self-contained HTML page (facts, charts,
// the capture table with pictures of the saved images, enrollment attempts,
// identifications) and the capture table as CSV beside it.
#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "report/html.h"
#include "report/session_record.h"

namespace report {

struct ReportHeader {
    std::string module;  // UTF-8
    std::string device;
    std::string page;
    Clock::time_point written;
    std::vector<std::string> verdictNames;  // the sensor's text for verdicts 0, 1, ...
};

struct ReportPictures {
    std::vector<HtmlFigure> charts;
    std::map<std::uint64_t, std::string> thumbnails;  // capture number -> data URI
};

// The capture table's columns, shared by the page's table and the CSV file.
std::vector<std::string> CaptureColumns();
// One capture as the table's cells (text), in the order of CaptureColumns().
std::vector<std::string> CaptureCells(const CaptureEntry& entry, const ReportHeader& header);

std::string SessionHtml(const SessionSnapshot& session, const ReportHeader& header, const ReportPictures& pictures,
                        const std::string& csvFileName);
std::string CaptureCsv(const SessionSnapshot& session, const ReportHeader& header);

// One CSV field: quoted when it holds a separator, quote or line break; a
// text that a spreadsheet would run as a formula (= + - @ first) is kept as text.
std::string CsvField(std::string_view text);

// The CSV file that goes with a report: the same name, ".csv" for its extension.
std::filesystem::path CsvPathBeside(const std::filesystem::path& report);

// Writes the CSV file, then the report, each replacing an earlier file whole.
// Returns the message for the engineer (naming the file and the reason) when
// either fails; what was recorded is never changed.
std::optional<std::string> WriteReportFiles(const std::filesystem::path& report, const std::string& html,
                                            const std::string& csv);

// A local time as "2026-12-13 05:44:22" (milliseconds added when asked).
std::string LocalTimeText(Clock::time_point time, bool milliseconds = false);

}  // namespace report
