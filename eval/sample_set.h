// The images of an evaluation set and which finger each shows: files named
// <finger>_<impression>.<ext> (the FVC naming), or one subfolder per finger
// with its impressions in name order.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace halvard::eval {

struct Sample {
    std::filesystem::path path;
    int impression = 0;  // 1, 2, ... in the order the set gives them
};

struct FingerSamples {
    std::string name;
    std::vector<Sample> impressions;  // rising impression number
};

struct SampleSet {
    std::vector<FingerSamples> fingers;  // in natural name order ("2" before "10")
    std::vector<std::string> problems;   // one line per file left out, naming it
};

// Whether the extension is one of the image formats read (bmp, png, pgm, tif, tiff).
bool IsImageFile(const std::filesystem::path& path);

struct SampleName {
    std::string finger;
    int impression = 0;
};
// "<finger>_<impression>" (the file name without its extension): the part after
// the last underscore must be a positive number, the part before it not empty.
std::optional<SampleName> ParseSampleName(std::string_view stem);

// Lists the set in dir. Files that are not images are passed over; images
// whose names do not parse, and impressions given twice, are named in problems.
SampleSet ScanSampleSet(const std::filesystem::path& dir);

// "a2" < "a10": digit runs compare as numbers.
bool NaturalLess(std::string_view a, std::string_view b);

}  // namespace halvard::eval
