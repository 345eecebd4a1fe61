// Charts drawn into pictures: the data shows up as coloured pixels, the PNG
// decodes again, and the data URI carries it.
#include <gtest/gtest.h>

#include <QImage>

#include "report/qt/chart_image.h"

namespace {

// Pixels that are neither white nor grey: the series, bars or markers.
int ColouredPixels(const QImage& image) {
    // Counts pixels whose largest and smallest channels differ by more than 40. White and greys
    // have equal channels and never count, while (200, 60, 60) does.
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (std::max({c.red(), c.green(), c.blue()}) - std::min({c.red(), c.green(), c.blue()}) > 40) ++count;
        }
    return count;
}

TEST(ChartImage, LineChartDrawsItsSeriesAtTheAskedSize) {
    report::qt::LineChartSpec spec;
    spec.title = "Quality over the session";
    spec.x.title = "capture";
    spec.y = {"quality", false, 0.0, 100.0};
    spec.series.push_back({"quality", {{1, 20}, {2, 80}, {3, 50}, {4, 90}}});
    const QImage withData = report::qt::RenderChart(spec, QSize(400, 300));
    ASSERT_EQ(withData.size(), QSize(400, 300));
    // The same spec without points gives the baseline of title and axes. The data must add more
    // than 100 coloured pixels on top of it.
    spec.series.front().points.clear();
    const QImage empty = report::qt::RenderChart(spec, QSize(400, 300));
    EXPECT_GT(ColouredPixels(withData), ColouredPixels(empty) + 100);
}

TEST(ChartImage, LogarithmicAxisSkipsValuesItCannotPlace) {
    report::qt::LineChartSpec spec;
    spec.x = {"false accepts", true};
    spec.y = {"false rejects", true};
    // The point at 0 has no place on the logarithmic x axis. The other three must still be drawn.
    spec.series.push_back({"reader", {{0, 0.5}, {0.001, 0.2}, {0.01, 0.05}, {0.1, 0.01}}});
    EXPECT_GT(ColouredPixels(report::qt::RenderChart(spec)), 100);
}

TEST(ChartImage, BarChartPngRoundTripsThroughItsDataUri) {
    report::qt::BarChartSpec spec;
    spec.title = "Verdicts";
    spec.categories = {"Normal state", "too fast", "failed"};
    spec.sets.push_back({"captures", {40, 3, 1}});
    // Uses the renderer's default size, which the later decode compares against.
    const QImage image = report::qt::RenderChart(spec);
    EXPECT_GT(ColouredPixels(image), 1000);

    const std::vector<std::uint8_t> png = report::qt::PngBytes(image);
    QImage decoded;
    // The bytes must decode as PNG at the same size.
    ASSERT_TRUE(decoded.loadFromData(png.data(), int(png.size()), "PNG"));
    EXPECT_EQ(decoded.size(), image.size());
    // rfind with position 0 is a prefix test: the URI starts with the media type and the base64 of
    // the PNG signature.
    EXPECT_EQ(report::qt::PngDataUri(image).rfind("data:image/png;base64,iVBORw0KGgo", 0), 0u);
}

}  // namespace
