// What a run writes: the summary for standard output and the CSV of every score.
#pragma once

#include <filesystem>
#include <string>

#include "eval/evaluation.h"
#include "eval/figures_table.h"

namespace halvard::eval {

inline constexpr int kPagesAcceptScore = 20;  // the matcher's own threshold, as the pages judge a match

// The figures table (figures_table.h) between what the set held and how each
// figure was measured.
std::string SummaryText(const EvaluationResult& result, const std::filesystem::path& folder);

// One line per comparison: matcher, protocol, probe, reference, genuine, score, accepted.
// Protocols: fvc and impostor (the pairs; both matchers), identify (the pages' way),
// enrolled (libfprint's own enrollment).
std::string ScoresCsv(const EvaluationResult& result, const std::filesystem::path& folder);

// Writes text to path; the reason when it could not.
std::string WriteTextFile(const std::filesystem::path& path, const std::string& text);

// How the pairs were formed, and how libfprint's own enrollment was measured, in words.
std::string PairsText(const EvaluationResult& result);
std::string OwnEnrollmentText(const LibfprintFigures& figures);

}  // namespace halvard::eval
