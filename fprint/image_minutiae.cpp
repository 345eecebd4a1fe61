#include "image_minutiae.h"

#include "detector_frame.h"

namespace halvard::fprint {

std::vector<MinutiaPosition> PictureMinutiae(FpImage* image) {
    std::vector<MinutiaPosition> out;
    GPtrArray* minutiae = fp_image_get_minutiae(image);
    if (!minutiae) return out;
    gsize length = 0;
    const guchar* data = fp_image_get_data(image, &length);
    const fingerprint::ImageSize size{static_cast<int>(fp_image_get_width(image)), static_cast<int>(fp_image_get_height(image))};
    gsize binarizedLength = 0;
    const guchar* binarized = fp_image_get_binarized(image, &binarizedLength);
    const DetectorTurn turn = FindDetectorTurn({std::span<const uint8_t>(data, length), size},
                                               {binarized, binarized ? binarizedLength : 0});
    for (guint i = 0; i < minutiae->len; ++i) {
        MinutiaPosition p;
        fp_minutia_get_coords(static_cast<FpMinutia*>(g_ptr_array_index(minutiae, i)), &p.x, &p.y);
        out.push_back(ToPicture(p, turn, size));
    }
    return out;
}

}  // namespace halvard::fprint
