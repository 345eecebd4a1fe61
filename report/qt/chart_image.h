// Charts drawn with Qt Charts into pictures for a report file: a line chart
// of (x, y) series, a bar chart of categories, and the PNG / data URI of a
// picture. Needs a QApplication (Qt Charts draws with graphics widgets); the
// offscreen platform will do for a program without a window.
#pragma once

#include <QImage>
#include <QSize>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

QT_BEGIN_NAMESPACE
class QChart;
QT_END_NAMESPACE

namespace report::qt {

// Two side by side fit a report read on a screen 1280 pixels wide.
inline constexpr QSize kChartSize{600, 340};

struct ChartAxis {
    std::string title;
    bool logarithmic = false;  // only values above 0 are drawn then
    std::optional<double> min, max;  // otherwise the data's own range
    std::string labelFormat = "%g";  // printf-style, for a value axis
};

struct XYSeries {
    std::string name;
    std::vector<std::pair<double, double>> points;
    bool markersOnly = false;  // a scatter of points instead of a line
};

struct LineChartSpec {
    std::string title;
    ChartAxis x, y;
    std::vector<XYSeries> series;
};

struct BarSet {
    std::string name;
    std::vector<double> values;  // one per category
};

struct BarChartSpec {
    std::string title;
    std::vector<std::string> categories;
    std::vector<BarSet> sets;
    std::string categoryTitle;
    ChartAxis y;
    // Bars across, the categories down the left in their order from the top:
    // room for long category names, each shown whole.
    bool horizontal = false;
};

// The chart as Qt Charts builds it, for a QChartView of a window to show.
std::unique_ptr<QChart> BuildChart(const LineChartSpec& spec);
std::unique_ptr<QChart> BuildChart(const BarChartSpec& spec);

// The chart drawn on white at size (device pixel ratio 1), without animation.
QImage RenderChart(const LineChartSpec& spec, QSize size = kChartSize);
QImage RenderChart(const BarChartSpec& spec, QSize size = kChartSize);

// A picture as PNG bytes, and as a data URI for an <img> of a report page.
std::vector<std::uint8_t> PngBytes(const QImage& image);
std::string PngDataUri(const QImage& image);

}  // namespace report::qt
