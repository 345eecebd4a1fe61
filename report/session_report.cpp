/*
 * Turns a session snapshot into the report page and its capture CSV. CaptureCells builds one row
 * of text per capture, in the order of CaptureColumns. The CSV writes those cells as they are,
 * while the page table joins some pairs of them into one cell through kPageColumns and adds a
 * picture column from the encoded thumbnails. SessionHtml puts the facts, the charts, the capture
 * table and the enrollment and identification tables into one HtmlDocument, each table captioned
 * with how many of all entries it shows. WriteReportFiles writes the CSV first and then the page,
 * both through atomic writes.
 */
#include "report/session_report.h"

#include <algorithm>
#include <array>
#include <ctime>
#include <set>
#include <span>

#include "platform/file.h"
#include "platform/format.h"

namespace report {

namespace {

using platform::Format;

std::string VerdictName(std::int32_t verdict, const ReportHeader& header) {
    // Names come from the header by index; a verdict with no name there prints as its number, such
    // as "verdict 9".
    if (verdict >= 0 && std::size_t(verdict) < header.verdictNames.size()) return header.verdictNames[std::size_t(verdict)];
    return Format("verdict %d", verdict);
}

std::string Joined(const std::vector<int>& values) {
    std::string text;
    // Space-separated: {3, 7} gives "3 7".
    for (const int v : values) text += (text.empty() ? "" : " ") + std::to_string(v);
    return text;
}

std::string Defects(const halvard::quality::ImageChecks& checks) {
    if (!checks.HasDefects()) return "none";
    std::string text;
    // Gives text such as "stuck rows 3 7; stuck columns 12"; the semicolon goes in only when rows
    // came first.
    if (!checks.stuckRows.empty()) text += "stuck rows " + Joined(checks.stuckRows);
    if (!checks.stuckColumns.empty()) text += (text.empty() ? "" : "; ") + std::string("stuck columns ") + Joined(checks.stuckColumns);
    return text;
}

// A table's caption; when older entries were let go, how many of all it shows.
std::string Caption(const char* name, std::size_t kept, std::uint64_t total) {
    // 10000 kept of 12345 gives "Captures: the latest 10000 of 12345"; when nothing was dropped,
    // the plain name stays.
    if (kept >= total) return name;
    return Format("%s: the latest %zu of %llu", name, kept, (unsigned long long)total);
}

// Zero when there is no count; the facts print "-" in that case instead of a mean.
double Mean(double sum, std::uint64_t count) { return count == 0 ? 0 : sum / double(count); }

std::vector<std::pair<std::string, std::string>> Facts(const SessionSnapshot& session, const ReportHeader& header) {
    const CaptureTotals& t = session.totals;
    // Images are the captures that brought one, and checked are those of them the checks did not
    // let go, which the mean quality divides by: 120 captures with 20 failed and 5 unchecked give
    // 100 images and 95 checked. A session with no activity shows its start twice.
    const std::uint64_t images = t.captures - t.failed, checked = images - t.unchecked;
    std::vector<std::pair<std::string, std::string>> facts{
        {"Module", header.module},
        {"Device", header.device},
        {"Page", header.page},
        {"Session", LocalTimeText(session.start) + " to " + LocalTimeText(session.lastActivity.value_or(session.start))},
        {"Report written", LocalTimeText(header.written)},
        {"Captures", Format("%llu (%llu with an image, %llu failed, %llu saved)", (unsigned long long)t.captures,
                            (unsigned long long)images, (unsigned long long)t.failed, (unsigned long long)t.saved)},
        {"Mean quality", checked == 0 ? "-" : Format("%.1f", Mean(t.qualitySum, checked))},
    };
    // This row appears only when images went unchecked, and it sits between the mean quality and
    // the mean frame rate.
    if (t.unchecked > 0)
        facts.emplace_back("Images not checked",
                           Format("%llu (the sensor delivered images faster than the checks ran: these images have "
                                  "their size and minutiae only and are left out of the quality figures)",
                                  (unsigned long long)t.unchecked));
    facts.insert(facts.end(), {
        {"Mean frame rate", t.frameRates == 0 ? "-" : Format("%.1f frames/s", Mean(t.frameRateSum, t.frameRates))},
        {"Images with stuck rows or columns", std::to_string(t.withDefects)},
        {"Enrollment attempts", std::to_string(session.enrollmentsTotal)},
        {"Identifications", std::to_string(session.identificationsTotal)},
    });
    return facts;
}

// A column of the page's capture table: one column of the CSV, or two of its
// figures in one cell (width and height, ridge and valley grey) so that the
// table fits a screen; the CSV keeps one figure per column for spreadsheets.
struct PageColumn {
    // The page header; first and second are names from CaptureColumns, which CsvColumn looks up.
    std::string_view name;
    std::string_view first;
    std::string_view second = {};  // empty: a single column
    // Goes between the two figures: " x " gives "256 x 360".
    std::string_view joiner = {};
    bool numeric = true;
};

// The 17 page columns cover the 20 CSV columns, three of them each joining two. Every first and
// second name must be spelled as in CaptureColumns, since CsvColumn returns the column count for
// an unknown name, one past the last cell.
constexpr std::array<PageColumn, 17> kPageColumns{{
    {"no.", "no."},
    {"time", "time", {}, {}, false},
    {"loop", "loop", {}, {}, false},
    {"iter", "iter"},
    {"result", "result", {}, {}, false},
    {"frames/s", "frames/s"},
    {"cm/s", "cm/s"},
    {"size px", "width px", "height px", " x "},
    {"size mm", "width mm", "height mm", " x "},
    {"quality", "quality"},
    {"minutiae", "minutiae"},
    {"area %", "area %"},
    {"area mm\u00B2", "area mm2"},
    {"ridge / valley grey", "ridge grey", "valley grey", " / "},
    {"clarity", "clarity"},
    {"defects", "defects", {}, {}, false},
    {"saved bitmap", "saved bitmap", {}, {}, false},
}};

std::size_t CsvColumn(std::string_view name) {
    // The column list is built once, on first use.
    static const std::vector<std::string> columns = CaptureColumns();
    return std::size_t(std::find(columns.begin(), columns.end(), name) - columns.begin());
}

std::string PageCellText(const PageColumn& column, const std::vector<std::string>& cells) {
    const std::string& first = cells[CsvColumn(column.first)];
    if (column.second.empty()) return first;
    const std::string& second = cells[CsvColumn(column.second)];
    // A failed capture has both cells empty, so the pair shows an empty cell rather than a lone
    // joiner.
    if (first.empty() && second.empty()) return {};
    return first + std::string(column.joiner) + second;
}

// The first ten characters of the local time text are the date.
std::string Day(Clock::time_point time) { return LocalTimeText(time).substr(0, 10); }

HtmlTable CaptureTable(const SessionSnapshot& session, const ReportHeader& header, const ReportPictures& pictures) {
    HtmlTable table;
    table.caption = Caption("Captures", session.captures.size(), session.totals.captures);
    for (const auto& column : kPageColumns) table.header.emplace_back(column.name);
    table.header.push_back("picture");
    table.emptyText = "no capture in this session";
    // Within one day the time of day will do: the facts above give the date.
    const bool oneDay = Day(session.start) == Day(session.lastActivity.value_or(session.start));
    for (const auto& entry : session.captures) {
        std::vector<std::string> cells = CaptureCells(entry, header);
        // Within one local day, the date and its space are cut from the time cell, leaving hours,
        // minutes, seconds and milliseconds.
        if (std::string& time = cells[CsvColumn("time")]; oneDay) time.erase(0, time.find(' ') + 1);
        std::vector<HtmlCell> row;
        for (const auto& column : kPageColumns) row.push_back({PageCellText(column, cells), "", column.numeric});
        HtmlCell picture;
        // Only a capture whose thumbnail is among the encoded pictures gets one, matched by
        // capture number; the others keep an empty cell.
        if (auto found = pictures.thumbnails.find(entry.number); found != pictures.thumbnails.end())
            picture = {"saved image " + entry.savedBitmap, found->second};
        row.push_back(std::move(picture));
        table.rows.push_back(std::move(row));
    }
    return table;
}

HtmlTable EnrollmentTable(const SessionSnapshot& session) {
    HtmlTable table;
    table.caption = Caption("Enrollment attempts", session.enrollments.size(), session.enrollmentsTotal);
    table.header = {"no.", "started", "ended", "type", "swipes kept", "swipes turned away", "refusals", "outcome"};
    table.emptyText = "no enrollment in this session";
    for (const auto& attempt : session.enrollments) {
        std::string refusals;
        for (const auto& refusal : attempt.refusals)
            refusals += (refusals.empty() ? "" : "; ") + refusal.resultLine + " (" + refusal.reason + ")";
        // An attempt still running has no real end yet, so its end and outcome cells say so.
        table.rows.push_back({{std::to_string(attempt.number), "", true},
                              {LocalTimeText(attempt.start)},
                              {attempt.finished ? LocalTimeText(attempt.end) : "running"},
                              {std::to_string(attempt.enrollType), "", true},
                              {std::to_string(attempt.capturesKept), "", true},
                              {std::to_string(attempt.capturesRejected), "", true},
                              {refusals.empty() ? "none" : refusals},
                              {attempt.finished ? attempt.outcome : "still running"}});
    }
    return table;
}

HtmlTable IdentificationTable(const SessionSnapshot& session) {
    HtmlTable table;
    table.caption = Caption("Identifications", session.identifications.size(), session.identificationsTotal);
    table.header = {"no.", "time", "templates tried", "scores (file order)", "best score", "result"};
    table.emptyText = "no identification in this session";
    for (const auto& id : session.identifications) {
        std::string scores;
        for (const auto score : id.scores) scores += (scores.empty() ? "" : " ") + std::to_string(score);
        // Scores beyond those kept are counted from recordsTried: 250 tried with 100 scores kept
        // adds " ... (150 more)".
        if (id.recordsTried > id.scores.size())
            scores += Format(" ... (%llu more)", (unsigned long long)(id.recordsTried - id.scores.size()));
        // A failure text wins over the match flag, and a matched name is converted from Latin-1
        // for the page.
        const std::string result = !id.failure.empty() ? id.failure
                                   : id.matched       ? "matched " + Latin1ToUtf8(id.matchedName)
                                                      : "Failed (no template matched)";
        table.rows.push_back({{std::to_string(id.number), "", true},
                              {LocalTimeText(id.time)},
                              {std::to_string(id.recordsTried), "", true},
                              {scores},
                              {id.bestScore ? std::to_string(*id.bestScore) : "-", "", true},
                              {result}});
    }
    return table;
}

std::span<const std::uint8_t> Bytes(const std::string& text) {
    // A byte view over the string for the file writer; the string must outlive it.
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

}  // namespace

std::string LocalTimeText(Clock::time_point time, bool milliseconds) {
    const std::time_t seconds = Clock::to_time_t(time);
    std::tm local{};
    // localtime_r fills a local struct, so calls from several threads do not share one result.
    localtime_r(&seconds, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
    if (!milliseconds) return text;
    // The remainder is negative for times before the epoch, so -250 becomes 750 and the
    // milliseconds always print as three digits from 000 to 999.
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(time.time_since_epoch()).count() % 1000;
    return Format("%s.%03d", text, int(ms < 0 ? ms + 1000 : ms));
}

std::vector<std::string> CaptureColumns() {
    // CaptureCells fills its cells in this order, and both the CSV header and the page columns
    // look names up here.
    return {"no.",        "time",        "loop",      "iter",         "result",        "frames/s",
            "cm/s",       "width px",    "height px", "width mm",     "height mm",     "quality",
            "minutiae",   "area %",      "area mm2",  "ridge grey",   "valley grey",   "clarity",
            "defects",    "saved bitmap"};
}

std::vector<std::string> CaptureCells(const CaptureEntry& entry, const ReportHeader& header) {
    const auto& c = entry.checks;
    std::vector<std::string> cells{std::to_string(entry.number),
                                   LocalTimeText(entry.time, true),
                                   entry.enrollment ? "enrollment" : "capture",
                                   std::to_string(entry.iteration)};
    // A failed capture gets its result cell, then empty cells up to the full 20 columns.
    if (!entry.Captured()) {
        cells.push_back("failed: " + entry.failure);
        cells.resize(CaptureColumns().size());
        return cells;
    }
    cells.push_back(VerdictName(entry.verdict, header));
    cells.push_back(entry.frameRate ? std::to_string(*entry.frameRate) : "");
    // The swipe speed is shown only alongside a frame rate.
    cells.push_back(entry.frameRate ? Format("%.1f", double(entry.swipeSpeed)) : "");
    cells.push_back(std::to_string(c.widthPx));
    cells.push_back(std::to_string(c.heightPx));
    cells.push_back(Format("%.1f", c.widthMm));
    cells.push_back(Format("%.1f", c.heightMm));
    if (!entry.checked) {
        // The checks let this image go: only its size and minutiae are known.
        cells.push_back("");
        cells.push_back(std::to_string(c.minutiae));
        // There are 13 cells so far; padding to the defects column leaves the area, grey and
        // clarity cells empty, and the two pushes below make 20.
        cells.resize(CsvColumn("defects"));
        cells.push_back("not checked");
        cells.push_back(entry.savedBitmap);
        return cells;
    }
    cells.push_back(std::to_string(c.quality));
    cells.push_back(std::to_string(c.minutiae));
    // areaShare is a fraction: 0.734 prints as "73".
    cells.push_back(Format("%.0f", c.areaShare * 100));
    cells.push_back(Format("%.1f", c.areaMm2));
    cells.push_back(Format("%.0f", c.ridgeGrey));
    cells.push_back(Format("%.0f", c.valleyGrey));
    cells.push_back(Format("%.2f", c.clarity));
    cells.push_back(Defects(c));
    cells.push_back(entry.savedBitmap);
    return cells;
}

std::string SessionHtml(const SessionSnapshot& session, const ReportHeader& header, const ReportPictures& pictures,
                        const std::string& csvFileName) {
    HtmlDocument document("Halvard session report: " + header.page);
    document.Facts(Facts(session, header));
    // The Charts section appears only when pictures were drawn.
    if (!pictures.charts.empty()) {
        document.Heading("Charts");
        document.Figures(pictures.charts);
    }
    // Each table's caption is its heading.
    document.Table(CaptureTable(session, header, pictures));
    // The pointer to the CSV appears only when a file name is given.
    if (!csvFileName.empty()) document.Paragraph("The same table as CSV, one figure per column: " + csvFileName);
    document.Table(EnrollmentTable(session));
    document.Table(IdentificationTable(session));
    return document.Html();
}

std::string CsvField(std::string_view text) {
    std::string field(text);
    // Text starting with =, +, - or @ could run as a formula in a spreadsheet.
    if (!field.empty() && std::string_view("=+-@").find(field[0]) != std::string_view::npos) {
        // A number such as "-3" stays a number; other text is kept from running as a formula.
        const bool number = field.size() > 1 && field.find_first_not_of("0123456789.", 1) == std::string::npos;
        if (!number) field.insert(0, "'");
    }
    // A field with a comma, quote or line break is quoted with its inner quotes doubled: a"b
    // becomes "a""b".
    if (field.find_first_of(",\"\r\n") == std::string::npos) return field;
    std::string quoted = "\"";
    for (const char c : field) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
    return quoted + "\"";
}

std::string CaptureCsv(const SessionSnapshot& session, const ReportHeader& header) {
    std::string csv;
    auto addRow = [&csv](const std::vector<std::string>& cells) {
        for (std::size_t i = 0; i < cells.size(); ++i) csv += (i == 0 ? "" : ",") + CsvField(cells[i]);
        // Rows end in CR LF, the usual CSV line ending.
        csv += "\r\n";
    };
    // The header row uses the same column list as the cells, so each figure sits under its name.
    addRow(CaptureColumns());
    for (const auto& entry : session.captures) addRow(CaptureCells(entry, header));
    return csv;
}

std::filesystem::path CsvPathBeside(const std::filesystem::path& report) {
    std::filesystem::path csv = report;
    // report.html gives report.csv, and a name with no extension gets .csv added.
    return csv.replace_extension(".csv");
}

std::optional<std::string> WriteReportFiles(const std::filesystem::path& report, const std::string& html,
                                            const std::string& csv) {
    // A path that is empty or ends in a separator has no file name.
    if (report.filename().empty()) return std::string("The report was not saved: no file name was given.");
    const std::filesystem::path csvPath = CsvPathBeside(report);
    // A report already named .csv would be overwritten by its own CSV.
    if (csvPath == report) return "The report was not saved: " + report.string() + " must not end in .csv.";
    // The CSV goes first, so when the page then fails, the message can say where the table was
    // written; when the CSV fails, the page is not attempted.
    if (auto error = platform::WriteFileAtomically(csvPath, Bytes(csv))) return "The report was not saved: " + *error + ".";
    if (auto error = platform::WriteFileAtomically(report, Bytes(html)))
        return "The report was not saved: " + *error + ". The capture table was written to " + csvPath.string() + ".";
    return std::nullopt;
}

}  // namespace report
