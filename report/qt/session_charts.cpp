/*
 * Builds the pictures of a session report from one SessionSnapshot: two line charts over the
 * session's timeline, two bar charts from its totals, and a PNG data URI for each stored
 * thumbnail. SessionPictures collects all of these into ReportPictures. SaveSessionReport takes
 * one snapshot, so the charts, the HTML page and the CSV rows all come from the same state, and
 * then writes the page together with the CSV file beside it.
 */
#include "report/qt/session_charts.h"

#include <string>

#include "report/qt/chart_image.h"

namespace report::qt {

namespace {

// A line needs two points; a single one is shown as a marker.
XYSeries Series(std::string name, std::vector<std::pair<double, double>> points) {
    // One point or none is drawn as markers, since a line needs two points to be drawn.
    const bool few = points.size() < 2;
    return {std::move(name), std::move(points), few};
}

HtmlFigure Figure(const QImage& image, std::string alt, std::string caption) {
    return {PngDataUri(image), std::move(alt), std::move(caption)};
}

// Under a chart over the session once its points stand for several captures each.
std::string MergedNote(const SessionSnapshot& session) {
    if (session.timeline.size() < 2) return {};
    // The gap between the first capture numbers of the first two timeline points is taken as the
    // number of captures each point merges. For example, first numbers 1 and 5 give "the mean of
    // 4"; a gap of 1 gives no note.
    const std::uint64_t span = session.timeline[1].firstNumber - session.timeline[0].firstNumber;
    return span > 1 ? "Each point is the mean of " + std::to_string(span) + " neighbouring captures." : std::string();
}

HtmlFigure QualityOverTime(const SessionSnapshot& session) {
    std::vector<std::pair<double, double>> points;
    for (const auto& p : session.timeline)
        if (p.checked > 0) points.emplace_back(double(p.firstNumber), p.qualitySum / double(p.checked));
    // Quality is fixed from 0 to 100 so that charts from different sessions compare directly. The
    // capture axis is labelled with whole numbers.
    LineChartSpec chart{"Quality over the session", {"capture", false, std::nullopt, std::nullopt, "%d"}, {"quality (0 to 100)", false, 0.0, 100.0, "%d"}, {}};
    chart.series.push_back(Series("quality", std::move(points)));
    return Figure(RenderChart(chart), "Chart: quality of each image over the session", MergedNote(session));
}

HtmlFigure FrameRateOverTime(const SessionSnapshot& session) {
    std::vector<std::pair<double, double>> points;
    for (const auto& p : session.timeline)
        if (p.frameRates > 0) points.emplace_back(double(p.firstNumber), p.frameRateSum / double(p.frameRates));
    LineChartSpec chart{"Frame rate over the session", {"capture", false, std::nullopt, std::nullopt, "%d"}, {"frames/s", false, 0.0, std::nullopt, "%d"}, {}};
    chart.series.push_back(Series("frame rate", std::move(points)));
    return Figure(RenderChart(chart), "Chart: frame rate of each capture over the session", MergedNote(session));
}

HtmlFigure VerdictCounts(const SessionSnapshot& session, const ReportHeader& header) {
    BarChartSpec chart;
    chart.title = "Verdicts";
    chart.horizontal = true;
    chart.y = {"captures", false, 0.0, std::nullopt, "%d"};
    BarSet counts{"captures", {}};
    for (int v = 0; v < kVerdictKinds; ++v) {
        // Each verdict index takes its name from the header where the header has one, and its
        // number otherwise.
        chart.categories.push_back(std::size_t(v) < header.verdictNames.size() ? header.verdictNames[std::size_t(v)]
                                                                              : std::to_string(v));
        counts.values.push_back(double(session.totals.verdicts[std::size_t(v)]));
    }
    // The slot of totals.verdicts just past the named kinds counts the "other" verdicts. Failed
    // captures come from their own total.
    chart.categories.push_back("other");
    counts.values.push_back(double(session.totals.verdicts[kVerdictKinds]));
    chart.categories.push_back("failed");
    counts.values.push_back(double(session.totals.failed));
    chart.sets.push_back(std::move(counts));
    return Figure(RenderChart(chart), "Chart: number of captures for each verdict", "");
}

HtmlFigure QualitySpread(const SessionSnapshot& session) {
    BarChartSpec chart;
    chart.title = "Quality spread";
    chart.categoryTitle = "quality";
    chart.y = {"images", false, 0.0, std::nullopt, "%d"};
    BarSet counts{"images", {}};
    for (std::size_t bin = 0; bin < session.totals.qualitySpread.size(); ++bin) {
        // Each band is ten quality points wide, so bin 3 is labelled "30-39". Bin 10 holds only
        // 100.
        chart.categories.push_back(bin == 10 ? std::string("100") : std::to_string(bin * 10) + "-" + std::to_string(bin * 10 + 9));
        counts.values.push_back(double(session.totals.qualitySpread[bin]));
    }
    chart.sets.push_back(std::move(counts));
    return Figure(RenderChart(chart), "Chart: number of images in each band of quality", "");
}

std::string ThumbnailUri(const Thumbnail& thumbnail) {
    QImage image(thumbnail.width, thumbnail.height, QImage::Format_Grayscale8);
    // Rows are copied one at a time because QImage aligns each scanline to 4 bytes. The
    // thumbnail's pixels are packed, so a width of 50 gives a 52-byte scanline but only 50 bytes
    // of source data per row.
    for (int y = 0; y < thumbnail.height; ++y)
        std::copy_n(thumbnail.pixels.data() + std::size_t(y) * std::size_t(thumbnail.width), thumbnail.width,
                    image.scanLine(y));
    return PngDataUri(image);
}

}  // namespace

ReportPictures SessionPictures(const SessionSnapshot& session, const ReportHeader& header) {
    ReportPictures pictures;
    pictures.charts = {QualityOverTime(session), FrameRateOverTime(session), VerdictCounts(session, header),
                       QualitySpread(session)};
    // Thumbnails without pixels are skipped, so their captures get no picture. The others are
    // keyed by capture number.
    for (const auto& [number, thumbnail] : session.thumbnails)
        if (!thumbnail.pixels.empty()) pictures.thumbnails[number] = ThumbnailUri(thumbnail);
    return pictures;
}

std::optional<std::string> SaveSessionReport(const SessionRecord& record, const ReportHeader& header,
                                             const std::filesystem::path& path) {
    const SessionSnapshot session = record.Snapshot();
    const ReportPictures pictures = SessionPictures(session, header);
    // The page refers to the CSV file by its file name only, since the CSV is written beside the
    // page.
    const std::string html = SessionHtml(session, header, pictures, CsvPathBeside(path).filename().string());
    return WriteReportFiles(path, html, CaptureCsv(session, header));
}

}  // namespace report::qt
