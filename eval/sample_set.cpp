/*
 * Builds a sample set from a folder. Image files named <finger>_<impression> at the top level are
 * read first, then each subfolder counts as one finger whose images are numbered in name order.
 * Both sources fill a single map from finger name to impression number to path, sorted naturally,
 * so fingers come out ordered and a repeated impression is caught by the inner map. Each file or
 * folder left out adds a line to problems; the scan itself does not fail.
 */
#include "eval/sample_set.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <map>
#include <system_error>

namespace halvard::eval {
namespace fs = std::filesystem;
namespace {

std::string Lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

struct NaturalOrder {
    bool operator()(const std::string& a, const std::string& b) const { return NaturalLess(a, b); }
};

void AddImpression(std::map<std::string, std::map<int, fs::path>, NaturalOrder>& fingers, const std::string& finger, int impression,
                   const fs::path& path, std::vector<std::string>& problems) {
    // emplace keeps the first path given for an impression. A later duplicate is only reported,
    // naming the file it lost to.
    auto [it, added] = fingers[finger].emplace(impression, path);
    if (!added)
        problems.push_back(path.string() + ": impression " + std::to_string(impression) + " of finger " + finger +
                           " is already given by " + it->second.filename().string() + "; left out");
}

// Regular files of a folder in name order (errors while listing end the list).
std::vector<fs::path> FilesIn(const fs::path& dir, bool wantDirectories, std::vector<std::string>& problems) {
    std::vector<fs::path> out;
    std::error_code error;
    // Errors are reported through error_code, not exceptions. A listing error ends the loop, but
    // the entries found so far are still sorted and returned.
    fs::directory_iterator it(dir, error), end;
    for (; !error && it != end; it.increment(error)) {
        std::error_code kind;
        const bool isDir = it->is_directory(kind);
        if (wantDirectories ? isDir : it->is_regular_file(kind)) out.push_back(it->path());
    }
    if (error) problems.push_back(dir.string() + ": " + error.message());
    std::sort(out.begin(), out.end(), [](const fs::path& a, const fs::path& b) { return NaturalLess(a.filename().string(), b.filename().string()); });
    return out;
}

}  // namespace

bool NaturalLess(std::string_view a, std::string_view b) {
    size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        // Digit runs compare by value. Leading zeros are stripped, keeping one digit; then the
        // shorter run is smaller, and runs of equal length compare as text. So "a007" against
        // "a10" compares 7 with 10 and is less.
        if (IsDigit(a[i]) && IsDigit(b[j])) {
            size_t ei = i, ej = j;
            while (ei < a.size() && IsDigit(a[ei])) ++ei;
            while (ej < b.size() && IsDigit(b[ej])) ++ej;
            std::string_view na = a.substr(i, ei - i), nb = b.substr(j, ej - j);
            while (na.size() > 1 && na.front() == '0') na.remove_prefix(1);
            while (nb.size() > 1 && nb.front() == '0') nb.remove_prefix(1);
            if (na.size() != nb.size()) return na.size() < nb.size();
            if (na != nb) return na < nb;
            i = ei;
            j = ej;
        } else {
            if (a[i] != b[j]) return a[i] < b[j];
            ++i;
            ++j;
        }
    }
    // Once either string runs out, the one with fewer characters left is smaller. "a07" and "a7"
    // therefore compare as equal.
    return a.size() - i < b.size() - j;
}

bool IsImageFile(const fs::path& path) {
    const std::string ext = Lower(path.extension().string());
    return ext == ".bmp" || ext == ".png" || ext == ".pgm" || ext == ".tif" || ext == ".tiff";
}

std::optional<SampleName> ParseSampleName(std::string_view stem) {
    const size_t cut = stem.rfind('_');
    // Rejects a stem with no underscore, an empty finger ("_3") or an empty number ("12_").
    // "left_thumb_2" splits at the last underscore into finger "left_thumb" and impression 2.
    if (cut == std::string_view::npos || cut == 0 || cut + 1 == stem.size()) return std::nullopt;
    const std::string_view number = stem.substr(cut + 1);
    int impression = 0;
    const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), impression);
    // The whole tail must parse as a number above zero: "3a", "-1" and "0" are all refused.
    if (error != std::errc() || end != number.data() + number.size() || impression <= 0) return std::nullopt;
    return SampleName{std::string(stem.substr(0, cut)), impression};
}

SampleSet ScanSampleSet(const fs::path& dir) {
    SampleSet set;
    std::map<std::string, std::map<int, fs::path>, NaturalOrder> fingers;
    for (const fs::path& file : FilesIn(dir, false, set.problems)) {
        if (!IsImageFile(file)) continue;
        const auto name = ParseSampleName(file.stem().string());
        if (!name) {
            set.problems.push_back(file.string() + ": the name is not <finger>_<impression> (as 12_3" +
                                   file.extension().string() + "); left out");
            continue;
        }
        AddImpression(fingers, name->finger, name->impression, file, set.problems);
    }
    // A subfolder is one finger; its images are its impressions in name order.
    for (const fs::path& sub : FilesIn(dir, true, set.problems)) {
        const std::string finger = sub.filename().string();
        // A folder that shares its name with a finger taken from top-level files is dropped whole,
        // so the file-named impressions win.
        if (fingers.count(finger)) {
            set.problems.push_back(sub.string() + ": finger " + finger + " is also named by files of " + dir.string() + "; folder left out");
            continue;
        }
        int impression = 0;
        for (const fs::path& file : FilesIn(sub, false, set.problems))
            if (IsImageFile(file)) AddImpression(fingers, finger, ++impression, file, set.problems);
    }
    for (auto& [name, impressions] : fingers) {
        FingerSamples finger{name, {}};
        int order = 0;
        // Impressions are renumbered 1, 2, ... so gaps in the numbers do not matter.
        for (auto& [number, path] : impressions) finger.impressions.push_back({path, ++order});
        set.fingers.push_back(std::move(finger));
    }
    return set;
}

}  // namespace halvard::eval
