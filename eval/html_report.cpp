#include "eval/html_report.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "eval/eval_output.h"
#include "enrollment.h"
#include "matcher.h"
#include "report/html.h"
#include "report/qt/chart_image.h"

namespace halvard::eval {
namespace {

using report::HtmlCell;

std::string Number(const char* format, double value) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, format, value);
    return buffer;
}

std::string Counted(int part, int whole) { return std::to_string(part) + " of " + std::to_string(whole); }

HtmlCell Cell(std::string text) { return {std::move(text), {}, true}; }

std::vector<HtmlCell> RatesRow(const std::string& name, const std::optional<ErrorRates>& halvard,
                               const std::optional<ErrorRates>& libfprint, double ErrorRates::*figure) {
    const auto cell = [&](const std::optional<ErrorRates>& rates) { return Cell(rates ? Percent((*rates).*figure) : "-"); };
    return {{name, {}, false}, cell(halvard), cell(libfprint)};
}

report::HtmlTable FiguresTable(const EvaluationResult& r) {
    const auto& h = r.halvard;
    const auto& l = r.libfprint;
    report::HtmlTable table;
    table.caption = "Figures of both matchers on this set";
    table.header = {"figure", "Halvard's matcher (FVC pairs)", "libfprint's matcher (bozorth3)"};
    const std::optional<ErrorRates> none;
    const auto& lr = l.ran ? l.rates : none;
    table.rows.push_back({{"comparisons (genuine / impostor)", {}, false},
                          Cell(std::to_string(h.operatingPoint.genuine) + " / " + std::to_string(h.operatingPoint.impostor)),
                          Cell(l.ran ? std::to_string(l.operatingPoint.genuine) + " / " + std::to_string(l.operatingPoint.impostor) : "-")});
    table.rows.push_back(RatesRow("EER", h.rates, lr, &ErrorRates::eer));
    table.rows.push_back(RatesRow("FNMR at FMR 1 %", h.rates, lr, &ErrorRates::fnmrAtFmr100));
    table.rows.push_back(RatesRow("FNMR at FMR 0.1 %", h.rates, lr, &ErrorRates::fnmrAtFmr1000));
    table.rows.push_back(RatesRow("FNMR at zero FMR", h.rates, lr, &ErrorRates::fnmrAtZeroFmr));
    const auto point = [](const OperatingPoint& p) {
        return "FNMR " + Percent(p.Fnmr()) + " (" + Counted(p.genuineRejected, p.genuine) + "), FMR " + Percent(p.Fmr()) + " (" +
               Counted(p.impostorAccepted, p.impostor) + ")";
    };
    table.rows.push_back({{"at the matcher's own threshold", {}, false},
                          Cell("score " + std::to_string(kPagesAcceptScore) + ", " + std::to_string(fingerprint::kMinPairedMinutiae) +
                               " pairs: " + point(h.operatingPoint)),
                          Cell(l.ran ? "score " + std::to_string(40) + ": " + point(l.operatingPoint) : "-")});
    table.rows.push_back({{"failures to enrol", {}, false},
                          Cell(Counted(h.failuresToEnrol, r.usableImages) + " images"),
                          Cell(l.ran ? Counted(l.fingers - l.enrolled, l.fingers) + " fingers" : "-")});
    table.rows.push_back({{"rank-1 identification (enrolled from three impressions)", {}, false},
                          Cell(Counted(r.page.rank1, r.page.attempts)), Cell("-")});
    table.rows.push_back({{"time", {}, false}, Cell(Number("%.1f us per comparison", h.microsPerComparison)),
                          Cell(l.ran ? Number("%.1f s in all (images through the device)", l.seconds) : "-")});
    return table;
}

// DET curve: FNMR against FMR, both on log scales in percent.
std::string DetChart(const EvaluationResult& r) {
    report::qt::LineChartSpec spec;
    spec.title = "DET curve";
    spec.x = {"FMR (%)", true, 0.01, 100, "%g"};
    spec.y = {"FNMR (%)", true, 0.01, 100, "%g"};
    const auto series = [](const std::string& name, const ErrorRates& rates) {
        report::qt::XYSeries s{name, {}, false};
        for (const DetPoint& p : rates.det)
            if (p.fmr > 0 && p.fnmr > 0) s.points.push_back({p.fmr * 100, p.fnmr * 100});
        return s;
    };
    if (r.halvard.rates) spec.series.push_back(series("Halvard's matcher", *r.halvard.rates));
    if (r.libfprint.rates) spec.series.push_back(series("libfprint's matcher", *r.libfprint.rates));
    return report::qt::PngDataUri(report::qt::RenderChart(spec));
}

// Bins of `width` from 0, each named by its lowest score; the last takes every higher score.
std::string HistogramChart(const std::string& title, const std::vector<Comparison>& comparisons, double width, int bins) {
    std::vector<double> genuine, impostor;
    for (const Comparison& c : comparisons) (c.genuine ? genuine : impostor).push_back(c.score);
    report::qt::BarChartSpec spec;
    spec.title = title;
    spec.categoryTitle = "score";
    spec.y = {"share of comparisons (%)", false, 0, std::nullopt, "%.0f"};
    for (int b = 0; b < bins; ++b)
        spec.categories.push_back(Number("%g", b * width));
    const auto shares = [&](const std::string& name, const std::vector<double>& scores) {
        report::qt::BarSet set{name, {}};
        for (int count : Histogram(scores, 0, width, bins))
            set.values.push_back(scores.empty() ? 0 : 100.0 * count / static_cast<double>(scores.size()));
        return set;
    };
    spec.sets = {shares("genuine", genuine), shares("impostor", impostor)};
    return report::qt::PngDataUri(report::qt::RenderChart(spec));
}

std::string ProtocolText(const EvaluationResult& r) {
    std::string text = "Halvard's matcher: every impression of a finger against each later one (genuine pairs), the first impression "
                       "of each finger against the first of every later finger (impostor pairs), as the FVC competitions count them; "
                       "then the pages' way: each finger enrolled from its first three impressions, each other impression identified "
                       "among all enrolled fingers. ";
    if (r.libfprint.ran) text += LibfprintProtocolText(r.libfprint);
    return text;
}

report::HtmlTable ListTable(const std::string& caption, const std::string& column, const std::vector<std::string>& lines) {
    report::HtmlTable table;
    table.caption = caption;
    table.header = {column};
    for (const std::string& line : lines) table.rows.push_back({{line, {}, false}});
    return table;
}

}  // namespace

std::string HtmlReport(const EvaluationResult& r, const std::filesystem::path& folder) {
    report::HtmlDocument doc("halvard-eval: " + folder.string());
    doc.Facts({{"folder", folder.string()},
               {"images", std::to_string(r.usableImages) + " usable of " + std::to_string(r.images.size()) + ", " +
                              std::to_string(r.fingerNames.size()) + " fingers"},
               {"image size", r.size.Valid() ? std::to_string(r.size.width) + " x " + std::to_string(r.size.height) + " pixels at 500 dpi" : "-"},
               {"features", "libfprint's minutiae, read and placed as the libfprint module reads a capture"},
               {"run time", Number("%.1f s", r.seconds)}});
    doc.Table(FiguresTable(r));
    doc.Paragraph(ProtocolText(r));
    std::vector<report::HtmlFigure> figures;
    if (r.halvard.rates || r.libfprint.rates) figures.push_back({DetChart(r), "DET curve of both matchers",
                           "FNMR against FMR, logarithmic (where either is 0 a matcher has no point on these axes)"});
    if (!r.halvard.pairs.empty())
        figures.push_back({HistogramChart("Halvard's matcher: scores of the FVC pairs", r.halvard.pairs, 10, 11),
                           "Histogram of genuine and impostor scores, Halvard's matcher", "Score 0 to 100 in steps of 10"});
    if (r.libfprint.scoresKnown)
        figures.push_back({HistogramChart("libfprint's matcher: bozorth3 scores", r.libfprint.comparisons, 25, 12),
                           "Histogram of genuine and impostor scores, libfprint's matcher", "Score in steps of 25; the last bar holds every score from 275 up"});
    doc.Heading("Charts");
    doc.Figures(figures);
    doc.Heading("Enrollment");
    doc.Table(ListTable("Fingers Halvard's enrollment refused (three impressions)", "finger and reason", r.page.refusals));
    doc.Table(ListTable("Fingers libfprint could not enroll", "finger and reason", r.libfprint.refusals));
    doc.Heading("Problems");
    doc.Table(ListTable("Files left out", "file and problem", r.problems));
    return doc.Html();
}

}  // namespace halvard::eval
