// What a run writes: the summary for standard output and the CSV of every score.
#pragma once

#include <filesystem>
#include <string>

#include "eval/evaluation.h"

namespace halvard::eval {

inline constexpr int kPagesAcceptScore = 20;  // the matcher's own threshold, as the pages judge a match

std::string SummaryText(const EvaluationResult& result, const std::filesystem::path& folder);

// One line per comparison: matcher, protocol, probe, reference, genuine, score, accepted.
std::string ScoresCsv(const EvaluationResult& result, const std::filesystem::path& folder);

// Writes text to path; the reason when it could not.
std::string WriteTextFile(const std::filesystem::path& path, const std::string& text);

std::string Percent(double share);  // "2.31 %"

// What libfprint's matcher was given, in words.
std::string LibfprintProtocolText(const LibfprintFigures& figures);

}  // namespace halvard::eval
