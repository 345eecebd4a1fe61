// collection.csv: one row for each impression a collection kept, beside its
// image. Written whole each time (as report CSVs are: quoted where needed,
// "\r\n" line ends), read back when a folder is opened again.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "collect/impression_slot.h"

namespace collect {

inline constexpr std::string_view kManifestName = "collection.csv";

struct ManifestRow {
    ImpressionSlot slot;
    std::string time;  // local time the image was kept, "2026-12-13 05:44:22"
    int quality = 0;
    int minutiae = 0;
    std::string module;  // the sensor module's description
    std::string reader;  // the reader (device) it captured from
};

// The header and the rows in the order given.
std::string ManifestText(std::span<const ManifestRow> rows);

// What is wrong with a manifest, naming the line (1 is the header).
struct ManifestProblem {
    int line = 0;
    std::string what;
};

// The rows of a manifest's text, in slot order; a header other than the one
// written, a row that does not hold the seven fields or whose numbers do not
// read, or an impression given twice is a problem.
std::variant<std::vector<ManifestRow>, ManifestProblem> ParseManifest(std::string_view text);

}  // namespace collect
