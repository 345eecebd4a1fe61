// Direct drawings on a page: what the page draws over its client area outside
// of painting (identification marks, the touch indicator). Coordinates are pixels
// of the page's client area; colours are 0x00BBGGRR values.
#pragma once

#include <cstdint>
#include <optional>
#include <variant>

namespace platform {

using ColorRef = std::uint32_t;

constexpr ColorRef Rgb(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    return ColorRef(r) | (ColorRef(g) << 8) | (ColorRef(b) << 16);
}
constexpr std::uint8_t RedOf(ColorRef c) { return std::uint8_t(c & 0xFF); }
constexpr std::uint8_t GreenOf(ColorRef c) { return std::uint8_t((c >> 8) & 0xFF); }
constexpr std::uint8_t BlueOf(ColorRef c) { return std::uint8_t((c >> 16) & 0xFF); }

enum class PenStyle { Solid, Dash };

struct Pen {
    PenStyle style = PenStyle::Solid;
    int width = 1;
    ColorRef color = 0;
    bool operator==(const Pen&) const = default;
};

struct SolidBrush {
    ColorRef color = 0;
    bool operator==(const SolidBrush&) const = default;
};

struct EllipseShape {
    int left = 0, top = 0, right = 0, bottom = 0;  // bounding box
    Pen pen;
    std::optional<SolidBrush> brush;  // none: hollow
    bool operator==(const EllipseShape&) const = default;
};

struct LineShape {
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    Pen pen;
    bool operator==(const LineShape&) const = default;
};

using Shape = std::variant<EllipseShape, LineShape>;

}  // namespace platform
