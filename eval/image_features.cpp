#include "eval/image_features.h"

#include <fprint.h>

#include <array>
#include <cstring>

#include "image_minutiae.h"
#include "image_placement.h"

namespace halvard::eval {
namespace {

struct Detection {
    bool done = false;
    bool found = false;
    std::string error;
};

void OnDetected(GObject* source, GAsyncResult* result, gpointer data) {
    auto* detection = static_cast<Detection*>(data);
    GError* error = nullptr;
    detection->found = fp_image_detect_minutiae_finish(FP_IMAGE(source), result, &error) != FALSE;
    if (error) {
        detection->error = error->message ? error->message : "";
        g_error_free(error);
    }
    detection->done = true;
}

}  // namespace

std::optional<fprint::DetectedMinutiae> DetectMinutiae(const fprint::GreyImage& image, std::string* error) {
    const auto fail = [&](std::string why) -> std::optional<fprint::DetectedMinutiae> {
        if (error) *error = std::move(why);
        return std::nullopt;
    };
    if (!image.size.Valid() || image.pixels.size() < image.size.Pixels()) return fail("no image");
    if (image.size.width > G_MAXUINT16 || image.size.height > G_MAXUINT16) return fail("the image is too large for libfprint");

    // libfprint hands its result to the thread's own main context: this
    // thread gets a private one, so detections on several threads run side by
    // side and nothing touches the default context.
    GMainContext* context = g_main_context_new();
    g_main_context_push_thread_default(context);
    FpImage* fpImage = fp_image_new(image.size.width, image.size.height);
    // The image is new and ours: its pixel buffer is written before libfprint
    // looks at it (there is no setter for it).
    std::memcpy(const_cast<guchar*>(fp_image_get_data(fpImage, nullptr)), image.pixels.data(), image.size.Pixels());
    Detection detection;
    fp_image_detect_minutiae(fpImage, nullptr, &OnDetected, &detection);
    while (!detection.done) g_main_context_iteration(context, TRUE);

    // Read in the picture's frame, exactly as the module reads a capture's.
    fprint::DetectedMinutiae positions;
    if (detection.found) positions = fprint::PictureMinutiae(fpImage);
    g_object_unref(fpImage);
    g_main_context_pop_thread_default(context);
    g_main_context_unref(context);
    // "No minutiae found" is an answer: an image without usable ridges.
    if (!detection.found && detection.error.find("No minutiae") == std::string::npos) return fail("libfprint's detector failed: " + detection.error);
    return positions;
}

fingerprint::FeatureSet ThroughFeatureBuffer(const fingerprint::FeatureSet& set) {
    std::array<uint8_t, fingerprint::kFeatureBufferBytes> buffer{};
    int32_t length = 0;
    fingerprint::WriteFeatureBuffer(set, buffer.data(), &length);
    return fingerprint::ReadFeatureBuffer(buffer.data(), buffer.size()).value_or(fingerprint::FeatureSet{});
}

fingerprint::FeatureSet ModuleFeatures(const fprint::GreyImage& image, const fprint::DetectedMinutiae& minutiae, fingerprint::ImageSize frame) {
    return fprint::CaptureFeatures(image, minutiae, fprint::CentredPlacement(image.size, frame), frame);
}

}  // namespace halvard::eval
