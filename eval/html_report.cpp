/*
 * Builds one HTML page for an evaluation run. The page holds facts about the folder and its
 * images, the figures table, a protocol paragraph, charts embedded as PNG data URIs, and lists of
 * enrollment refusals and skipped files. The figures come from MakeFiguresTable, so the page shows
 * the same cells as the text output. Each chart is added only when the figures it draws exist.
 */
#include "eval/html_report.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "eval/eval_output.h"
#include "eval/figures_table.h"
#include "report/html.h"
#include "eval/result_charts.h"
#include "report/qt/chart_image.h"

namespace halvard::eval {
namespace {

// Formats one double into a string with a printf-style format.
std::string Number(const char* format, double value) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, format, value);
    return buffer;
}

// Reuses the rows of the shared figures table. The label cell carries false as its third field and
// the two matcher cells carry true. The header's first cell, which MakeFiguresTable leaves empty,
// is replaced here by "figure".
report::HtmlTable FiguresHtmlTable(const EvaluationResult& r) {
    const FiguresTable figures = MakeFiguresTable(r);
    report::HtmlTable table;
    table.caption = "Figures of both matchers on the same pairs";
    table.header = {"figure", figures.header[1], figures.header[2]};
    for (const FiguresRow& row : figures.rows) table.rows.push_back({{row.figure, {}, false}, {row.halvard, {}, true}, {row.libfprint, {}, true}});
    return table;
}

// Renders a chart spec to an image and inlines it as a PNG data URI, so the page needs no files
// beside it.
std::string Picture(const auto& spec) { return report::qt::PngDataUri(report::qt::RenderChart(spec)); }

std::string ProtocolText(const EvaluationResult& r) {
    std::string text = PairsText(r);
    // The text on libfprint's own enrollment is added only when libfprint ran.
    if (r.libfprint.ran) text += " " + OwnEnrollmentText(r.libfprint);
    return text;
}

// A one-column table with one row for each line of text.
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
    // The DET chart needs error rates from at least one of the two matchers.
    if (r.halvard.pairs.rates || r.libfprint.pairs.rates)
        figures.push_back({Picture(DetChartSpec(r)), "DET curves of both matchers on the same pairs",
                           "FNMR against FMR, logarithmic (where either is 0 a matcher has no point on these axes)"});
    if (r.halvard.pairs.measured)
        figures.push_back({Picture(HalvardHistogramSpec(r)),
                           "Histogram of genuine and impostor scores, Halvard's matcher", "Score 0 to 100 in steps of 10"});
    // libfprint's histogram also needs its scores, which are only sometimes known even when its
    // pairs were measured.
    if (r.libfprint.pairs.measured && r.libfprint.scoresKnown)
        figures.push_back({Picture(LibfprintHistogramSpec(r)),
                           "Histogram of genuine and impostor scores, libfprint's matcher",
                           "Score in steps of 25; the last bar holds every score from 275 up"});
    doc.Heading("Charts");
    doc.Figures(figures);
    doc.Heading("Enrollment");
    // Three refusal lists: the own matcher's three-impression enrollment, libfprint enrolling from
    // those same three impressions, and libfprint's own enrollment.
    doc.Table(ListTable("Fingers Halvard's enrollment refused (three impressions)", "finger and reason", r.halvard.page.refusals));
    doc.Table(ListTable("Fingers libfprint could not enroll from three impressions", "finger and reason", r.libfprint.page.refusals));
    doc.Table(ListTable("Fingers libfprint's own enrollment refused", "finger and reason", r.libfprint.own.refusals));
    doc.Heading("Problems");
    // Files that were left out, each with the problem that kept it out.
    doc.Table(ListTable("Files left out", "file and problem", r.problems));
    return doc.Html();
}

}  // namespace halvard::eval
