#include "report/qt/chart_image.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QBuffer>
#include <QChart>
#include <QFont>
#include <QGraphicsLayout>
#include <QGraphicsScene>
#include <QLineSeries>
#include <QLogValueAxis>
#include <QPainter>
#include <QScatterSeries>
#include <QValueAxis>
#include <algorithm>
#include <memory>

#include "report/html.h"

namespace report::qt {

namespace {

QString Text(const std::string& utf8) { return QString::fromUtf8(utf8.data(), qsizetype(utf8.size())); }

std::unique_ptr<QChart> NewChart(const std::string& title) {
    auto chart = std::make_unique<QChart>();
    chart->setTitle(Text(title));
    chart->setAnimationOptions(QChart::NoAnimation);
    chart->setBackgroundRoundness(0);
    chart->setTheme(QChart::ChartThemeLight);
    return chart;
}

// A value axis for the spec, added to the chart at alignment and attached to the series.
QAbstractAxis* AddAxis(QChart& chart, const ChartAxis& spec, Qt::Alignment alignment) {
    QAbstractAxis* axis = nullptr;
    if (spec.logarithmic) {
        auto* log = new QLogValueAxis;
        log->setLabelFormat(Text(spec.labelFormat));
        log->setMinorTickCount(-1);
        axis = log;
    } else {
        auto* value = new QValueAxis;
        value->setLabelFormat(Text(spec.labelFormat));
        axis = value;
    }
    axis->setTitleText(Text(spec.title));
    chart.addAxis(axis, alignment);
    return axis;
}

// The spec's range where it gives one; a linear axis the data spans gets
// round tick values.
void ApplyRange(QAbstractAxis& axis, const ChartAxis& spec) {
    if (spec.min) axis.setMin(*spec.min);
    if (spec.max) axis.setMax(*spec.max);
    if (auto* value = qobject_cast<QValueAxis*>(&axis); value != nullptr && !(spec.min && spec.max))
        value->applyNiceNumbers();
}

// Draws the chart into a picture: a scene of its own, laid out at once.
QImage Draw(std::unique_ptr<QChart> chart, QSize size) {
    QGraphicsScene scene;
    QChart* shown = chart.release();
    scene.addItem(shown);  // the scene owns the chart from here on
    shown->setGeometry(QRectF(QPointF(0, 0), QSizeF(size)));
    shown->layout()->activate();
    scene.setSceneRect(QRectF(QPointF(0, 0), QSizeF(size)));
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    scene.render(&painter, QRectF(image.rect()), scene.sceneRect());
    painter.end();
    return image;
}

}  // namespace

QImage RenderChart(const LineChartSpec& spec, QSize size) {
    auto chart = NewChart(spec.title);
    QAbstractAxis* x = AddAxis(*chart, spec.x, Qt::AlignBottom);
    QAbstractAxis* y = AddAxis(*chart, spec.y, Qt::AlignLeft);
    for (const auto& data : spec.series) {
        QXYSeries* series = data.markersOnly ? static_cast<QXYSeries*>(new QScatterSeries) : new QLineSeries;
        if (auto* scatter = qobject_cast<QScatterSeries*>(series)) scatter->setMarkerSize(5);
        series->setName(Text(data.name));
        for (const auto& [px, py] : data.points) {
            // A logarithmic axis cannot place 0 or less.
            if ((spec.x.logarithmic && px <= 0) || (spec.y.logarithmic && py <= 0)) continue;
            series->append(px, py);
        }
        chart->addSeries(series);
        series->attachAxis(x);
        series->attachAxis(y);
    }
    ApplyRange(*x, spec.x);
    ApplyRange(*y, spec.y);
    chart->legend()->setVisible(spec.series.size() > 1);
    return Draw(std::move(chart), size);
}

QImage RenderChart(const BarChartSpec& spec, QSize size) {
    auto chart = NewChart(spec.title);
    auto* bars = new QBarSeries;
    for (const auto& data : spec.sets) {
        auto* set = new QBarSet(Text(data.name));
        for (const double value : data.values) set->append(value);
        bars->append(set);
    }
    chart->addSeries(bars);
    auto* categories = new QBarCategoryAxis;
    for (const auto& name : spec.categories) categories->append(Text(name));
    categories->setTitleText(Text(spec.categoryTitle));
    // Many categories: slanted names stay whole.
    if (spec.categories.size() > 6) {
        categories->setLabelsAngle(-40);
        QFont small = categories->labelsFont();
        small.setPointSizeF(small.pointSizeF() * 0.85);
        categories->setLabelsFont(small);
    }
    chart->addAxis(categories, Qt::AlignBottom);
    bars->attachAxis(categories);
    QAbstractAxis* y = AddAxis(*chart, spec.y, Qt::AlignLeft);
    bars->attachAxis(y);
    ApplyRange(*y, spec.y);
    if (!spec.y.min) y->setMin(0);
    chart->legend()->setVisible(spec.sets.size() > 1);
    return Draw(std::move(chart), size);
}

std::vector<std::uint8_t> PngBytes(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
}

std::string PngDataUri(const QImage& image) { return DataUri("image/png", PngBytes(image)); }

}  // namespace report::qt
