#include "eval/html_report.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "eval/eval_output.h"
#include "eval/figures_table.h"
#include "report/html.h"
#include "report/qt/chart_image.h"

namespace halvard::eval {
namespace {

std::string Number(const char* format, double value) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, format, value);
    return buffer;
}

report::HtmlTable FiguresHtmlTable(const EvaluationResult& r) {
    const FiguresTable figures = MakeFiguresTable(r);
    report::HtmlTable table;
    table.caption = "Figures of both matchers on the same pairs";
    table.header = {"figure", figures.header[1], figures.header[2]};
    for (const FiguresRow& row : figures.rows) table.rows.push_back({{row.figure, {}, false}, {row.halvard, {}, true}, {row.libfprint, {}, true}});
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
    if (r.halvard.pairs.rates) spec.series.push_back(series("Halvard's matcher", *r.halvard.pairs.rates));
    if (r.libfprint.pairs.rates) spec.series.push_back(series("libfprint's matcher (bozorth3)", *r.libfprint.pairs.rates));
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
    std::string text = PairsText(r);
    if (r.libfprint.ran) text += " " + OwnEnrollmentText(r.libfprint);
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
               {"frame", r.frame.Valid() ? std::to_string(r.frame.width) + " x " + std::to_string(r.frame.height) + " pixels" : "-"},
               {"features", "libfprint's minutiae, read and placed as the libfprint module reads a capture"},
               {"run time", Number("%.1f s", r.seconds)}});
    doc.Table(FiguresHtmlTable(r));
    doc.Paragraph(ProtocolText(r));
    std::vector<report::HtmlFigure> figures;
    if (r.halvard.pairs.rates || r.libfprint.pairs.rates)
        figures.push_back({DetChart(r), "DET curves of both matchers on the same pairs",
                           "FNMR against FMR, logarithmic (where either is 0 a matcher has no point on these axes)"});
    if (r.halvard.pairs.measured)
        figures.push_back({HistogramChart("Halvard's matcher: scores of the pairs", r.halvard.pairs.comparisons, 10, 11),
                           "Histogram of genuine and impostor scores, Halvard's matcher", "Score 0 to 100 in steps of 10"});
    if (r.libfprint.pairs.measured && r.libfprint.scoresKnown)
        figures.push_back({HistogramChart("libfprint's matcher: bozorth3 scores of the pairs", r.libfprint.pairs.comparisons, 25, 12),
                           "Histogram of genuine and impostor scores, libfprint's matcher",
                           "Score in steps of 25; the last bar holds every score from 275 up"});
    doc.Heading("Charts");
    doc.Figures(figures);
    doc.Heading("Enrollment");
    doc.Table(ListTable("Fingers Halvard's enrollment refused (three impressions)", "finger and reason", r.halvard.page.refusals));
    doc.Table(ListTable("Fingers libfprint could not enroll from three impressions", "finger and reason", r.libfprint.page.refusals));
    doc.Table(ListTable("Fingers libfprint's own enrollment refused", "finger and reason", r.libfprint.own.refusals));
    doc.Heading("Problems");
    doc.Table(ListTable("Files left out", "file and problem", r.problems));
    return doc.Html();
}

}  // namespace halvard::eval
