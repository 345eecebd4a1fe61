// Paints a page's direct drawings (ellipses, lines) as the page drew them.
#pragma once

#include <QPoint>
#include <QRect>
#include <span>
#include <vector>

#include "platform/drawing.h"

class QPainter;

namespace platform::qt {

// offset moves page coordinates into the painter's coordinates.
void PaintOverlay(QPainter& painter, std::span<const Shape> shapes, QPoint offset = {});

// The page pixels a shape may paint, its pen included.
QRect ShapeBounds(const Shape& shape);

}  // namespace platform::qt
