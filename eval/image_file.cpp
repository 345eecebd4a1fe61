/*
 * Loads one image file into a packed 8-bit grey pixel buffer at 500 dpi. When Qt cannot read the
 * file, or the image is not greyscale, it returns a LoadedImage that carries only a problem text.
 */
#include "eval/image_file.h"

#include <QImage>
#include <QImageReader>

#include <cmath>
#include <cstring>

namespace halvard::eval {

LoadedImage ReadGreyImage(const std::filesystem::path& path, double dpi) {
    LoadedImage out;
    QImageReader reader(QString::fromStdString(path.string()));
    QImage image = reader.read();
    if (image.isNull()) {
        out.problem = "cannot be read as an image (" + reader.errorString().toStdString() + ")";
        return out;
    }
    // A colour picture is not a fingerprint reader's image; one whose every
    // pixel is grey (a greyscale image saved as RGB) is.
    if (!image.isGrayscale()) {
        out.problem = "not a greyscale image";
        return out;
    }
    image = image.convertToFormat(QImage::Format_Grayscale8);
    if (dpi != 500) {
        // Rescales to 500 dpi. For example, a 256-pixel-wide image at 1000 dpi becomes 128 wide.
        // Neither side goes below one pixel.
        const int width = std::max(1, static_cast<int>(std::lround(image.width() * 500.0 / dpi)));
        const int height = std::max(1, static_cast<int>(std::lround(image.height() * 500.0 / dpi)));
        image = image.scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation).convertToFormat(QImage::Format_Grayscale8);
    }
    out.size = {image.width(), image.height()};
    out.pixels.resize(out.size.Pixels());
    // Copies row by row because QImage scan lines may be padded past the width, while the output
    // rows are packed with no gap.
    for (int y = 0; y < image.height(); ++y)
        std::memcpy(out.pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(image.width()), image.constScanLine(y),
                    static_cast<size_t>(image.width()));
    return out;
}

}  // namespace halvard::eval
