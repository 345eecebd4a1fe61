/*
 * Turns libfprint's detector output for one image into minutiae in the frame of the grey picture
 * the image hands out. PictureMinutiae reads the grey picture and the binarised copy, asks
 * FindDetectorTurn how that copy is turned, and maps each minutia position through ToPicture. When
 * both buffers cover the whole picture, it also rebuilds the ridge map with RidgesInPicture.
 */
#include "image_minutiae.h"

#include "detector_frame.h"

namespace halvard::fprint {
namespace {

// The binarised picture in the picture's frame, 1 on ridges. The detector's
// copy may be turned, and libfprint's versions differ in which value marks a
// ridge: ridges are the darker part of the grey picture.
std::vector<uint8_t> RidgesInPicture(std::span<const uint8_t> binarized, const GreyImage& picture, DetectorTurn turn) {
    const fingerprint::ImageSize size = picture.size;
    std::vector<uint8_t> set(size.Pixels(), 0);
    double greySet = 0, greyClear = 0;
    size_t countSet = 0, countClear = 0;
    for (int y = 0; y < size.height; ++y) {
        for (int x = 0; x < size.width; ++x) {
            const MinutiaPosition at = ToPicture({x, y}, turn, size);
            const size_t to = static_cast<size_t>(at.y) * static_cast<size_t>(size.width) + static_cast<size_t>(at.x);
            // The binarised copy is read in its own row order, while the mapped position `to`
            // indexes both the output and the grey picture.
            const bool value = binarized[static_cast<size_t>(y) * static_cast<size_t>(size.width) + static_cast<size_t>(x)] != 0;
            set[to] = value ? 1 : 0;
            (value ? greySet : greyClear) += picture.pixels[to];
            ++(value ? countSet : countClear);
        }
    }
    // Set pixels count as ridges only when both classes occur and their mean grey is lower. For
    // example, a set mean of 60 against a clear mean of 190 keeps the map as it is. If every pixel
    // is set, the map is inverted to all zeros.
    const bool setIsRidge = countSet > 0 && countClear > 0 && greySet / static_cast<double>(countSet) < greyClear / static_cast<double>(countClear);
    if (!setIsRidge)
        for (uint8_t& v : set) v = static_cast<uint8_t>(v ^ 1);
    return set;
}

}  // namespace

DetectedMinutiae PictureMinutiae(FpImage* image) {
    DetectedMinutiae out;
    GPtrArray* minutiae = fp_image_get_minutiae(image);
    // Without a minutiae array the result stays empty, with no positions and no ridges.
    if (!minutiae) return out;
    gsize length = 0;
    const guchar* data = fp_image_get_data(image, &length);
    const fingerprint::ImageSize size{static_cast<int>(fp_image_get_width(image)), static_cast<int>(fp_image_get_height(image))};
    gsize binarizedLength = 0;
    const guchar* binarized = fp_image_get_binarized(image, &binarizedLength);
    const GreyImage picture{std::span<const uint8_t>(data, length), size};
    // A null binarised pointer becomes an empty span, so the size check below leaves the ridges
    // empty.
    const std::span<const uint8_t> binary(binarized, binarized ? binarizedLength : 0);
    const DetectorTurn turn = FindDetectorTurn(picture, binary);
    for (guint i = 0; i < minutiae->len; ++i) {
        MinutiaPosition p;
        fp_minutia_get_coords(static_cast<FpMinutia*>(g_ptr_array_index(minutiae, i)), &p.x, &p.y);
        out.positions.push_back(ToPicture(p, turn, size));
    }
    // RidgesInPicture indexes both buffers up to size.Pixels(), so it runs only when both are that
    // long; otherwise the ridges stay empty.
    if (length >= size.Pixels() && binary.size() >= size.Pixels()) out.ridges = RidgesInPicture(binary, picture, turn);
    return out;
}

}  // namespace halvard::fprint
