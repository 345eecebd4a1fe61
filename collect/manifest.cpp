/*
 * Writes and reads the collection manifest as CSV. ManifestText writes the header from kColumns,
 * then one line per row, with each cell quoted by report::CsvField. ParseManifest works in
 * reverse: Records splits the text into records, tracking line numbers and whether quotes were
 * closed. The first record must equal the header, RowOf turns each later record into a row or a
 * message, and the rows are stable-sorted by slot and checked for duplicates. A successful result
 * is therefore in slot order, with each slot appearing once.
 */
#include "collect/manifest.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <iterator>
#include <optional>
#include <utility>

#include "report/session_report.h"

namespace collect {

namespace {

// Gives both the header text and the field order that RowOf reads.
constexpr std::array<std::string_view, 7> kColumns{"finger", "impression", "time", "quality",
                                                   "minutiae", "module",     "reader"};

std::string Row(std::span<const std::string> cells) {
    std::string line;
    // A comma goes before every cell except the first.
    for (std::size_t i = 0; i < cells.size(); ++i) line += (i == 0 ? "" : ",") + report::CsvField(cells[i]);
    return line + "\r\n";
}

// One record of CSV text: fields as written (quotes undone), the line it
// started on, and whether its quotes were balanced.
struct Record {
    std::vector<std::string> fields;
    int line = 0;
    // Can only be false for the last record, because an unclosed quote takes in the rest of the
    // text.
    bool closed = true;
};

// Splits CSV text into records. A quoted field may hold separators, doubled
// quotes and line breaks; "\r\n" and "\n" end a record; empty lines are none.
std::vector<Record> Records(std::string_view text) {
    std::vector<Record> records;
    // Starting with one empty field means back() always exists, and each comma adds the next
    // field.
    Record current{{std::string()}, 1, true};
    int line = 1;
    // any records whether the current line holds something, so an empty line adds no record; a
    // line holding only "" still counts.
    bool quoted = false, any = false;
    auto finish = [&] {
        if (any) records.push_back(std::move(current));
        // line has already been advanced past the '\n', so the next record starts on the following
        // line.
        current = Record{{std::string()}, line, true};
        any = false;
    };
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // Counted before quote handling, so line breaks inside quoted fields still advance the
        // line number.
        if (c == '\n') ++line;
        if (quoted) {
            // Inside quotes, a doubled quote stands for one quote character.
            if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
                current.fields.back() += '"';
                ++i;
            } else if (c == '"') {
                quoted = false;
            } else {
                current.fields.back() += c;
            }
            continue;
        }
        if (c == '"') {
            quoted = any = true;
        } else if (c == ',') {
            current.fields.emplace_back();
            any = true;
        } else if (c == '\n') {
            finish();
        } else if (c != '\r' || i + 1 >= text.size() || text[i + 1] != '\n') {
            current.fields.back() += c;
            any = true;
        }
    }
    current.closed = !quoted;
    finish();
    return records;
}

// The whole text must be the number, with value >= lowest; "07" reads as 7, while " 7" and "7a"
// fail.
std::optional<int> Number(std::string_view text, int lowest) {
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value < lowest) return std::nullopt;
    return value;
}

std::variant<ManifestRow, std::string> RowOf(const Record& record) {
    if (record.fields.size() != kColumns.size())
        return "it holds " + std::to_string(record.fields.size()) + " fields, not " + std::to_string(kColumns.size());
    const auto& f = record.fields;
    // Finger must be >= 0, impression >= 1, and quality and minutiae >= 0; quality is also capped
    // at 100 below.
    const auto finger = Number(f[0], 0), impression = Number(f[1], 1), quality = Number(f[3], 0),
               minutiae = Number(f[4], 0);
    if (!finger || !impression) return "the finger or impression number \"" + f[0] + "\", \"" + f[1] + "\" does not read";
    if (!quality || *quality > 100 || !minutiae)
        return "the quality or minutiae \"" + f[3] + "\", \"" + f[4] + "\" do not read";
    return ManifestRow{{*finger, *impression}, f[2], *quality, *minutiae, f[5], f[6]};
}

}  // namespace

std::string ManifestText(std::span<const ManifestRow> rows) {
    const std::vector<std::string> header(kColumns.begin(), kColumns.end());
    std::string text = Row(header);
    for (const auto& row : rows) {
        const std::array<std::string, 7> cells{std::to_string(row.slot.finger), std::to_string(row.slot.impression),
                                               row.time, std::to_string(row.quality), std::to_string(row.minutiae),
                                               row.module, row.reader};
        text += Row(cells);
    }
    return text;
}

std::variant<std::vector<ManifestRow>, ManifestProblem> ParseManifest(std::string_view text) {
    const std::vector<Record> records = Records(text);
    // The four-iterator form also requires the header to have exactly seven fields.
    if (records.empty() || !std::equal(records[0].fields.begin(), records[0].fields.end(), kColumns.begin(),
                                       kColumns.end()))
        return ManifestProblem{1, "the first line is not the header \"finger,impression,time,quality,minutiae,module,reader\""};
    std::vector<std::pair<ManifestRow, int>> rows;  // with the line each starts on
    for (std::size_t i = 1; i < records.size(); ++i) {
        // An unclosed quote is reported before the record's field count is checked.
        if (!records[i].closed) return ManifestProblem{records[i].line, "a quote is not closed"};
        auto row = RowOf(records[i]);
        if (auto* problem = std::get_if<std::string>(&row)) return ManifestProblem{records[i].line, *problem};
        rows.emplace_back(std::get<ManifestRow>(std::move(row)), records[i].line);
    }
    // Sorting brings equal slots next to each other, so adjacent_find catches every duplicate; the
    // problem names the later of the two lines.
    std::stable_sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a.first.slot < b.first.slot; });
    const auto twice = std::adjacent_find(rows.begin(), rows.end(),
                                          [](const auto& a, const auto& b) { return a.first.slot == b.first.slot; });
    if (twice != rows.end())
        return ManifestProblem{std::max(twice->second, std::next(twice)->second),
                               "impression " + ImpressionName(twice->first.slot) + " is listed twice"};
    std::vector<ManifestRow> sorted;
    for (auto& row : rows) sorted.push_back(std::move(row.first));
    return sorted;
}

}  // namespace collect
