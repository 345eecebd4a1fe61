// The figures of both matchers on one set as one table of texts: halvard-eval
// prints it, its HTML report shows it, and a window that evaluates a set shows
// the same rows, so every place gives the same figures digit for digit.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "eval/evaluation.h"

namespace halvard::eval {

struct FiguresRow {
    std::string figure;
    std::string halvard;    // Halvard's matcher
    std::string libfprint;  // libfprint's matcher; "-" where it was not measured
};

struct FiguresTable {
    std::array<std::string, 3> header;
    std::vector<FiguresRow> rows;
};

FiguresTable MakeFiguresTable(const EvaluationResult& result);

// The table as text: one line a row, columns padded with spaces.
std::string FiguresTableText(const FiguresTable& table);

std::string Percent(double share);  // "2.31 %"

}  // namespace halvard::eval
