// The application icon as a drawing: a rounded tile with a vertical colour
// gradient and a light rim, and a fingerprint of broken oval ridges cut off flat
// at the bottom. The raster icon (window, task bar, About box, PNG files) and the
// scalable SVG are both made from this one description, so they cannot drift apart.
#pragma once

#include <vector>

namespace res {

struct IconColour {
    double r, g, b, a;
};

// One ridge: an oval of the given radius (in the print's squeezed coordinates)
// with one gap, centred at an angle (0 right, +pi/2 down) and spanning twice
// gapHalfWidth radians.
struct IconRidge {
    double radius;
    double gapCentre;
    double gapHalfWidth;
};

// Coordinates are in icon units: the icon spans 0..1 on both axes, y downwards.
struct IconShape {
    // The tile: a rounded square centred at (0.5, 0.5).
    double tileHalfSide = 0.47;
    double tileCornerRadius = 0.18;
    IconColour gradientTop{0.13, 0.52, 0.62, 1};
    IconColour gradientBottom{0.05, 0.22, 0.36, 1};
    double gradientStartY = 0.03;
    double gradientEndY = 0.97;
    IconColour rim{1, 1, 1, 0.35};

    // The print: ovals around (centreX, centreY), x squeezed by aspect; strokes
    // of ridgeWidth; nothing below centreY + bottomCut.
    IconColour ridgeColour{0.93, 0.98, 1.0, 1};
    double centreX = 0.5;
    double centreY = 0.5;
    double aspect = 0.8;
    double spacing = 0.058;
    double ridgeWidth = 0.024;
    double bottomCut = 0.25;
    std::vector<IconRidge> ridges;  // ridge k (from 1) has radius k * spacing
};

// The drawing for a raster of the given pixel size in icon units (1 / size);
// 0 gives the scalable drawing. Small rasters get fewer, thicker ridges, each
// two to three pixels apart so that they stay distinct.
IconShape AppIconShape(double pixel);

}  // namespace res
