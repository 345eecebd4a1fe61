/*
 * Turns an EvaluationResult into a three-column table of ready-made text cells: a label column,
 * then one column for each matcher. MakeFiguresTable reads the pair figures and page figures of
 * both matchers and fills each cell through a small helper. Each helper returns "-" when that
 * matcher's figures were not measured. FiguresTableText first measures every column over the
 * header and all rows, then writes the lines, so every line's columns start at the same places.
 * Percent is the single format used for every rate.
 */
#include "eval/figures_table.h"

#include <algorithm>
#include <cstdio>


namespace halvard::eval {
namespace {

// Cell text for anything a matcher did not measure, and for rates that do not exist.
constexpr char kNone[] = "-";

std::string OfCount(int part, int whole) { return std::to_string(part) + " of " + std::to_string(whole); }

// Picks one field of ErrorRates through a pointer to member, so one helper serves the EER row and
// every FNMR row. The cell is "-" unless the pairs were measured and rates exist.
std::string RateCell(const PairFigures& pairs, double ErrorRates::*figure) {
    return pairs.measured && pairs.rates ? Percent((*pairs.rates).*figure) : kNone;
}

std::string FvcEerCell(const PairFigures& pairs) { return pairs.measured && pairs.fvcRates ? Percent(pairs.fvcRates->eer) : kNone; }

std::string CountsCell(const PairFigures& pairs) {
    if (!pairs.measured) return kNone;
    return std::to_string(pairs.operatingPoint.genuine) + " / " + std::to_string(pairs.operatingPoint.impostor);
}

std::string ThresholdCell(const PairFigures& pairs) {
    if (!pairs.measured) return kNone;
    // FNMR first, then FMR, both at the matcher's own decision threshold, joined by a comma.
    return Percent(pairs.operatingPoint.Fnmr()) + ", " + Percent(pairs.operatingPoint.Fmr());
}

// Loaded images without a template out of all loaded images, e.g. "3 of 80 images".
std::string FailureCell(const PairFigures& pairs, int images) {
    return pairs.measured ? OfCount(pairs.failuresToEnrol, images) + " images" : kNone;
}

std::string EnrolledCell(const PageFigures& page) { return page.measured ? OfCount(page.enrolled, page.fingers) : kNone; }

std::string AnswersCell(const PageFigures& page) {
    if (!page.measured) return kNone;
    // Right finger, another finger, failed, in the order the row title names them.
    return std::to_string(page.pageFound) + " / " + std::to_string(page.pageWrong) + " / " + std::to_string(page.pageFailed);
}

std::string Rank1Cell(const PageFigures& page) {
    if (!page.measured) return kNone;
    // Share of attempts whose best-scoring finger is the right one. With zero attempts the share
    // is 0 instead of a division by zero, giving "0.00 % (0 of 0)".
    return Percent(page.attempts ? static_cast<double>(page.rank1) / page.attempts : 0) + " (" + OfCount(page.rank1, page.attempts) + ")";
}

// Denominator of the failure row: every image that loaded, usable or not.
int LoadedImages(const EvaluationResult& r) {
    return static_cast<int>(std::count_if(r.images.begin(), r.images.end(), [](const ImageRecord& i) { return i.loaded; }));
}

}  // namespace

std::string Percent(double share) {
    char buffer[32];
    // Takes a fraction, not a percentage: 0.0231 becomes "2.31 %".
    std::snprintf(buffer, sizeof buffer, "%.2f %%", share * 100.0);
    return buffer;
}

FiguresTable MakeFiguresTable(const EvaluationResult& r) {
    const PairFigures& h = r.halvard.pairs;
    const PairFigures& l = r.libfprint.pairs;
    const int images = LoadedImages(r);
    FiguresTable table;
    table.header = {"", "Halvard's matcher", "libfprint's matcher (bozorth3)"};
    table.rows = {
        {"pairs (genuine / impostor)", CountsCell(h), CountsCell(l)},
        {"EER", RateCell(h, &ErrorRates::eer), RateCell(l, &ErrorRates::eer)},
        {"FNMR at FMR 1 %", RateCell(h, &ErrorRates::fnmrAtFmr100), RateCell(l, &ErrorRates::fnmrAtFmr100)},
        {"FNMR at FMR 0.1 %", RateCell(h, &ErrorRates::fnmrAtFmr1000), RateCell(l, &ErrorRates::fnmrAtFmr1000)},
        {"FNMR at FMR 0.01 %", RateCell(h, &ErrorRates::fnmrAtFmr10000), RateCell(l, &ErrorRates::fnmrAtFmr10000)},
        {"FNMR at zero FMR", RateCell(h, &ErrorRates::fnmrAtZeroFmr), RateCell(l, &ErrorRates::fnmrAtZeroFmr)},
    };
    // Only when all impostor pairs were made. Without allImpostors every pair is already one of
    // FVC's, so this row would repeat the EER row.
    if (r.allImpostors) table.rows.push_back({"EER on FVC's pairs", FvcEerCell(h), FvcEerCell(l)});
    table.rows.push_back({"at its own threshold: FNMR, FMR", ThresholdCell(h), ThresholdCell(l)});
    table.rows.push_back({"images without a template", FailureCell(h, images), FailureCell(l, images)});
    const PageFigures& hp = r.halvard.page;
    const PageFigures& lp = r.libfprint.page;
    table.rows.push_back({"the pages' way: fingers enrolled", EnrolledCell(hp), EnrolledCell(lp)});
    table.rows.push_back({"the pages' way: right / another / Failed", AnswersCell(hp), AnswersCell(lp)});
    table.rows.push_back({"the pages' way: rank-1", Rank1Cell(hp), Rank1Cell(lp)});
    return table;
}

std::string FiguresTableText(const FiguresTable& table) {
    // First pass: the widest cell of each column, header included.
    std::array<size_t, 3> width{};
    const auto measure = [&](const std::array<std::string, 3>& cells) {
        for (size_t c = 0; c < 3; ++c) width[c] = std::max(width[c], cells[c].size());
    };
    measure(table.header);
    for (const FiguresRow& row : table.rows) measure({row.figure, row.halvard, row.libfprint});
    const auto line = [&](const std::array<std::string, 3>& cells) {
        std::string out = "  ";
        for (size_t c = 0; c < 3; ++c) {
            out += cells[c];
            // Pads each of the first two columns to its width plus a three-space gap; the last
            // column is never padded. With a width of 10 and a 4-character cell, 9 spaces follow.
            if (c < 2) out += std::string(width[c] - cells[c].size() + 3, ' ');
        }
        while (!out.empty() && out.back() == ' ') out.pop_back();
        return out + "\n";
    };
    std::string out = line(table.header);
    for (const FiguresRow& row : table.rows) out += line({row.figure, row.halvard, row.libfprint});
    return out;
}

}  // namespace halvard::eval
