/*
 * Turns the page's drawing shapes into QPainter calls and measures the area each shape may touch.
 * PaintOverlay visits every shape with ShapePainter, which sets the pen and brush for each shape,
 * inside a save/restore pair so the caller's painter state is unchanged afterwards. ShapeBounds
 * gives the matching rectangle, widened for the pen.
 */
#include "platform/qt/overlay_painter.h"

#include <QPainter>
#include <algorithm>

namespace platform::qt {

namespace {

QColor ToQColor(ColorRef color) { return {RedOf(color), GreenOf(color), BlueOf(color)}; }

QPen ToQPen(const Pen& pen) {
    QPen qpen(ToQColor(pen.color));
    // A pen width of zero or less is drawn one pixel wide, the same floor ShapeBounds uses for its
    // margin.
    qpen.setWidth(std::max(1, pen.width));
    qpen.setStyle(pen.style == PenStyle::Dash ? Qt::DashLine : Qt::SolidLine);
    return qpen;
}

struct ShapePainter {
    QPainter& painter;
    QPoint offset;

    void operator()(const EllipseShape& e) const {
        painter.setPen(ToQPen(e.pen));
        painter.setBrush(e.brush ? QBrush(ToQColor(e.brush->color)) : QBrush(Qt::NoBrush));
        // The page's right and bottom edges are exclusive, while QRect's corner constructor
        // includes its second point: left 10 and right 20 give a width of 10.
        painter.drawEllipse(QRect(QPoint(e.left, e.top) + offset, QPoint(e.right - 1, e.bottom - 1) + offset));
    }
    void operator()(const LineShape& l) const {
        painter.setPen(ToQPen(l.pen));
        painter.drawLine(QPoint(l.x1, l.y1) + offset, QPoint(l.x2, l.y2) + offset);
    }
};

}  // namespace

void PaintOverlay(QPainter& painter, std::span<const Shape> shapes, QPoint offset) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    for (const Shape& shape : shapes) std::visit(ShapePainter{painter, offset}, shape);
    painter.restore();
}

QRect ShapeBounds(const Shape& shape) {
    QRect box;
    int pen = 1;
    if (const auto* e = std::get_if<EllipseShape>(&shape)) {
        // normalized() swaps reversed corners so the box keeps a positive size; here the right and
        // bottom edges are included, one pixel more than is painted.
        box = QRect(QPoint(e->left, e->top), QPoint(e->right, e->bottom)).normalized();
        pen = e->pen.width;
    } else {
        const auto& l = std::get<LineShape>(shape);
        box = QRect(QPoint(l.x1, l.y1), QPoint(l.x2, l.y2)).normalized();
        pen = l.pen.width;
    }
    const int margin = std::max(1, pen) + 2;  // half the pen on either side, and antialiasing
    // With pen width 3 the margin is 5, so a line from (0,0) to (10,0) gives bounds from (-5,-5)
    // to (15,5).
    return box.adjusted(-margin, -margin, margin, margin);
}

}  // namespace platform::qt
