/*
 * Turns chart descriptions into Qt Charts objects and into pictures. BuildChart makes a QChart
 * from a line or bar spec: it creates the axes, adds the series, attaches each series to its axes
 * and then applies the ranges asked for. RenderChart passes the built chart to Draw, which lays it
 * out in a scene of its own and paints it onto a white image. PngBytes and PngDataUri then encode
 * that image so a report page can embed it.
 */
#include "report/qt/chart_image.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QBuffer>
#include <QChart>
#include <QFont>
#include <QGraphicsLayout>
#include <QGraphicsScene>
#include <QHorizontalBarSeries>
#include <QLineSeries>
#include <QLogValueAxis>
#include <QPainter>
#include <QScatterSeries>
#include <QValueAxis>
#include <algorithm>
#include <cmath>
#include <memory>

#include "report/html.h"

namespace report::qt {

namespace {

QString Text(const std::string& utf8) { return QString::fromUtf8(utf8.data(), qsizetype(utf8.size())); }

// Animation is turned off so that a single render shows the finished chart. The title is bold and
// 1.25 times the theme's size.
std::unique_ptr<QChart> NewChart(const std::string& title) {
    auto chart = std::make_unique<QChart>();
    chart->setTitle(Text(title));
    chart->setAnimationOptions(QChart::NoAnimation);
    chart->setBackgroundRoundness(0);
    chart->setTheme(QChart::ChartThemeLight);
    QFont titleFont = chart->titleFont();
    titleFont.setBold(true);
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.25);
    chart->setTitleFont(titleFont);
    return chart;
}

// A value axis as asked for, added to the chart at alignment.
QAbstractAxis* AddAxis(QChart& chart, const ChartAxis& wanted, Qt::Alignment alignment) {
    QAbstractAxis* axis = nullptr;
    if (wanted.logarithmic) {
        auto* log = new QLogValueAxis;
        log->setLabelFormat(Text(wanted.labelFormat));
        log->setMinorTickCount(-1);
        axis = log;
    } else {
        auto* value = new QValueAxis;
        value->setLabelFormat(Text(wanted.labelFormat));
        axis = value;
    }
    axis->setTitleText(Text(wanted.title));
    // From here the chart owns the axis, so the raw pointer returned stays valid for as long as
    // the chart does.
    chart.addAxis(axis, alignment);
    return axis;
}

// The range asked for, where one is given; a linear axis the data spans gets
// round tick values.
void ApplyRange(QAbstractAxis& axis, const ChartAxis& wanted) {
    if (wanted.min) axis.setMin(*wanted.min);
    if (wanted.max) axis.setMax(*wanted.max);
    auto* value = qobject_cast<QValueAxis*>(&axis);
    if (value == nullptr) return;
    // Nice numbers are rounded only when at least one bound is left open, so a range fixed at both
    // ends (0 to 100) stays exactly as asked.
    if (!(wanted.min && wanted.max)) value->applyNiceNumbers();
    // An axis labelled with whole numbers gets ticks on whole numbers only: a
    // short range (three captures) would otherwise show "1 1 2 2 3".
    if (wanted.labelFormat == "%d" && value->tickCount() > 1) {
        // Example: an axis from 1 to 3 with five ticks has steps of 0.5. The axis then switches to
        // dynamic ticks anchored at ceil(1) = 1 with an interval of max(1, ceil(0.5)) = 1, which
        // gives 1 2 3.
        const double step = (value->max() - value->min()) / (value->tickCount() - 1);
        if (step != std::floor(step)) {
            value->setTickType(QValueAxis::TicksDynamic);
            value->setTickAnchor(std::ceil(value->min()));
            value->setTickInterval(std::max(1.0, std::ceil(step)));
        }
    }
}

// Draws the chart into a picture: a scene of its own, laid out at once.
QImage Draw(std::unique_ptr<QChart> chart, QSize size) {
    // The chart is not shown in any window, so this scene lays it out and paints it. The scene
    // deletes its items when it goes out of scope at the end of this function.
    QGraphicsScene scene;
    QChart* shown = chart.release();
    scene.addItem(shown);  // the scene owns the chart from here on
    // Without a running event loop, the layout is activated here so that the axes, legend and plot
    // area have their sizes before the scene is painted.
    shown->setGeometry(QRectF(QPointF(0, 0), QSizeF(size)));
    shown->layout()->activate();
    scene.setSceneRect(QRectF(QPointF(0, 0), QSizeF(size)));
    // RGB32 has no alpha channel, so the image is filled white first and nothing the chart leaves
    // undrawn keeps undefined pixels.
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    scene.render(&painter, QRectF(image.rect()), scene.sceneRect());
    painter.end();
    return image;
}

}  // namespace

std::unique_ptr<QChart> BuildChart(const LineChartSpec& wanted) {
    auto chart = NewChart(wanted.title);
    QAbstractAxis* x = AddAxis(*chart, wanted.x, Qt::AlignBottom);
    QAbstractAxis* y = AddAxis(*chart, wanted.y, Qt::AlignLeft);
    for (const auto& data : wanted.series) {
        // With markersOnly, a scatter series with 5-pixel markers is made instead of a line. Both
        // kinds share the QXYSeries interface used below.
        QXYSeries* series = data.markersOnly ? static_cast<QXYSeries*>(new QScatterSeries) : new QLineSeries;
        if (auto* scatter = qobject_cast<QScatterSeries*>(series)) scatter->setMarkerSize(5);
        series->setName(Text(data.name));
        for (const auto& [px, py] : data.points) {
            // A logarithmic axis cannot place 0 or less.
            if ((wanted.x.logarithmic && px <= 0) || (wanted.y.logarithmic && py <= 0)) continue;
            series->append(px, py);
        }
        // The series is added to the chart before it is attached to the axes, because a series can
        // only attach to axes of the chart that holds it.
        chart->addSeries(series);
        series->attachAxis(x);
        series->attachAxis(y);
    }
    // The ranges are applied after every series is attached, so a bound asked for overrides
    // whatever range the data set.
    ApplyRange(*x, wanted.x);
    ApplyRange(*y, wanted.y);
    chart->legend()->setVisible(wanted.series.size() > 1);
    return chart;
}

std::unique_ptr<QChart> BuildChart(const BarChartSpec& wanted) {
    auto chart = NewChart(wanted.title);
    // Qt draws a horizontal chart's first category at the bottom: it gets them in reverse.
    auto inOrder = [&wanted](auto values) {
        if (wanted.horizontal) std::reverse(values.begin(), values.end());
        return values;
    };
    QAbstractBarSeries* bars = wanted.horizontal ? static_cast<QAbstractBarSeries*>(new QHorizontalBarSeries)
                                                 : new QBarSeries;
    for (const auto& data : wanted.sets) {
        auto* set = new QBarSet(Text(data.name));
        for (const double value : inOrder(data.values)) set->append(value);
        bars->append(set);
    }
    chart->addSeries(bars);
    auto* categories = new QBarCategoryAxis;
    for (const auto& name : inOrder(wanted.categories)) categories->append(Text(name));
    categories->setTitleText(Text(wanted.categoryTitle));
    // Many categories under the bars: slanted names stay whole.
    if (!wanted.horizontal && wanted.categories.size() > 6) {
        categories->setLabelsAngle(-40);
        QFont small = categories->labelsFont();
        small.setPointSizeF(small.pointSizeF() * 0.85);
        categories->setLabelsFont(small);
    }
    chart->addAxis(categories, wanted.horizontal ? Qt::AlignLeft : Qt::AlignBottom);
    bars->attachAxis(categories);
    QAbstractAxis* values = AddAxis(*chart, wanted.y, wanted.horizontal ? Qt::AlignBottom : Qt::AlignLeft);
    bars->attachAxis(values);
    ApplyRange(*values, wanted.y);
    // With no minimum asked for, the value axis starts at 0 after the nice-number rounding, so
    // each bar's length stays in proportion to its value.
    if (!wanted.y.min) values->setMin(0);
    chart->legend()->setVisible(wanted.sets.size() > 1);
    return chart;
}

QImage RenderChart(const LineChartSpec& spec, QSize size) { return Draw(BuildChart(spec), size); }
QImage RenderChart(const BarChartSpec& spec, QSize size) { return Draw(BuildChart(spec), size); }

// The PNG is written into an in-memory QByteArray through a QBuffer and then copied out byte for
// byte.
std::vector<std::uint8_t> PngBytes(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
}

std::string PngDataUri(const QImage& image) { return DataUri("image/png", PngBytes(image)); }

}  // namespace report::qt
