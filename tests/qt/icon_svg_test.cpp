// The scalable icon and the raster icon are one drawing: rendered at 256 pixels
// by an independent SVG renderer, the SVG shows the same picture.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <cstdlib>

#include "platform/qt/app_icon.h"
#include "resources/app_icon.h"

namespace {

QImage RenderSvg(int size) {
    const std::string svg = res::AppIconSvg();
    QSvgRenderer renderer(QByteArray(svg.data(), qsizetype(svg.size())));
    EXPECT_TRUE(renderer.isValid());
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter);
    return image;
}

TEST(IconSvg, RendersLikeTheRasterIcon) {
    constexpr int size = 256;
    const QImage svg = RenderSvg(size);
    const QImage raster = platform::qt::AppIconImage(size);
    ASSERT_EQ(raster.size(), svg.size());
    long long total = 0;
    int far = 0;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const QRgb a = svg.pixel(x, y), b = raster.pixel(x, y);
            const int d = std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) +
                          std::abs(qBlue(a) - qBlue(b)) + std::abs(qAlpha(a) - qAlpha(b));
            total += d;
            if (d > 3 * 64) ++far;
        }
    // Edges are anti-aliased differently (about 45 pixels differ much, all on
    // edges); a ridge gap out of place alone would add over a hundred.
    EXPECT_LT(double(total) / (size * size), 4.0) << "mean difference";
    EXPECT_LT(far, 90) << "pixels far apart";
}

}  // namespace
