// Writing the application icon's drawing as SVG: the tile as a rounded
// rectangle with a linear gradient, the rim as an inset stroke, each ridge as
// elliptical arcs that leave out its gap and stop at the print's flat bottom.
#include <cmath>
#include <cstdio>
#include <numbers>
#include <string>
#include <vector>

#include "resources/app_icon.h"
#include "resources/app_icon_shape.h"

namespace res {
namespace {

constexpr double kScale = 256;  // icon units to SVG user units

std::string Number(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", v);
    std::string s = text;
    while (s.back() == '0') s.pop_back();
    if (s.back() == '.') s.pop_back();
    return s == "-0" ? "0" : s;
}

std::string Hex(const IconColour& c) {
    auto byte = [](double v) { return static_cast<unsigned>(std::lround(std::fmin(std::fmax(v, 0.0), 1.0) * 255)); };
    char text[8];
    std::snprintf(text, sizeof text, "#%02x%02x%02x", byte(c.r), byte(c.g), byte(c.b));
    return text;
}

std::string Paint(const char* attribute, const IconColour& c) {
    std::string s = std::string(attribute) + "=\"" + Hex(c) + "\"";
    if (c.a < 1) s += std::string(" ") + attribute + "-opacity=\"" + Number(c.a) + "\"";
    return s;
}

std::string RoundedSquare(double halfSide, double cornerRadius, const std::string& paint) {
    const double x = (0.5 - halfSide) * kScale;
    const double side = 2 * halfSide * kScale;
    return "  <rect x=\"" + Number(x) + "\" y=\"" + Number(x) + "\" width=\"" + Number(side) + "\" height=\"" +
           Number(side) + "\" rx=\"" + Number(cornerRadius * kScale) + "\" " + paint + "/>\n";
}

struct Span {
    double from, to;  // angles, from < to
};

// The angles at which a ridge is drawn: all the way round from the far edge of
// its gap to the near edge, less the part below the print's flat bottom (cut
// there rather than clipped, so that renderers without clip paths agree).
std::vector<Span> VisibleSpans(const IconRidge& ridge, double bottomCut) {
    constexpr double kTurn = 2 * std::numbers::pi;
    std::vector<Span> spans{{ridge.gapCentre + ridge.gapHalfWidth, ridge.gapCentre - ridge.gapHalfWidth + kTurn}};
    if (ridge.radius <= bottomCut) return spans;
    const double below = std::asin(bottomCut / ridge.radius);  // the cut crosses at below and pi - below
    for (int turn = -1; turn <= 2; ++turn) {
        const double lo = below + turn * kTurn, hi = std::numbers::pi - below + turn * kTurn;
        std::vector<Span> kept;
        for (const Span& s : spans) {
            if (s.to <= lo || s.from >= hi) {
                kept.push_back(s);
                continue;
            }
            if (s.from < lo) kept.push_back({s.from, lo});
            if (s.to > hi) kept.push_back({hi, s.to});
        }
        spans = std::move(kept);
    }
    return spans;
}

// One arc of a ridge, in the print's squeezed coordinates (the group's
// transform stretches it).
std::string RidgeArc(double radius, Span span) {
    const double r = radius * kScale;
    const int large = span.to - span.from > std::numbers::pi ? 1 : 0;
    return "    <path d=\"M" + Number(r * std::cos(span.from)) + " " + Number(r * std::sin(span.from)) + "A" +
           Number(r) + " " + Number(r) + " 0 " + std::to_string(large) + " 1 " + Number(r * std::cos(span.to)) + " " +
           Number(r * std::sin(span.to)) + "\"/>\n";
}

}  // namespace

std::string AppIconSvg() {
    const IconShape shape = AppIconShape(0);
    const double rimInset = 0.6 / kScale;  // as the raster's rim at 256 pixels
    std::string svg =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"256\" height=\"256\" viewBox=\"0 0 256 256\">\n"
        "  <defs>\n"
        "    <linearGradient id=\"tile\" gradientUnits=\"userSpaceOnUse\" x1=\"0\" y1=\"" +
        Number(shape.gradientStartY * kScale) + "\" x2=\"0\" y2=\"" + Number(shape.gradientEndY * kScale) +
        "\">\n"
        "      <stop offset=\"0\" stop-color=\"" + Hex(shape.gradientTop) + "\"/>\n"
        "      <stop offset=\"1\" stop-color=\"" + Hex(shape.gradientBottom) + "\"/>\n"
        "    </linearGradient>\n"
        "  </defs>\n";
    svg += RoundedSquare(shape.tileHalfSide, shape.tileCornerRadius, "fill=\"url(#tile)\"");
    svg += RoundedSquare(shape.tileHalfSide - rimInset, shape.tileCornerRadius - rimInset,
                         "fill=\"none\" " + Paint("stroke", shape.rim) + " stroke-width=\"1\"");
    svg += "  <g transform=\"translate(" + Number(shape.centreX * kScale) + " " + Number(shape.centreY * kScale) +
           ") scale(" + Number(shape.aspect) + " 1)\" fill=\"none\" " + Paint("stroke", shape.ridgeColour) +
           " stroke-width=\"" + Number(shape.ridgeWidth * kScale) + "\">\n";
    for (const IconRidge& ridge : shape.ridges)
        for (const Span& span : VisibleSpans(ridge, shape.bottomCut)) svg += RidgeArc(ridge.radius, span);
    svg += "  </g>\n</svg>\n";
    return svg;
}

}  // namespace res
