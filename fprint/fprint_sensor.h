// The sensor behind the module's entry points: libfprint devices that can
// capture images, read through the Reader on the module's GLib thread, with
// the features, enrollment and matching every sensor module shares.
#pragma once

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "capture_buffer.h"
#include "completion.h"
#include "feature_set.h"
#include "matcher.h"
#include "glib_loop.h"
#include "image_size.h"
#include "reader.h"

namespace halvard::fprint {

// The frame every image is placed in: 500 dpi, 19.5 x 26.0 mm, room for the
// images of area readers (larger images, as long swipes give, are cropped).
inline constexpr fingerprint::ImageSize kFrame{384, 512};

// The frame a capture's features are read in: the picture's frame, grown to
// hold the whole image. A reader whose images are larger than the picture
// (640 x 480 area readers, long swipes) loses none of its minutiae to the
// crop the page shows.
inline fingerprint::ImageSize FeatureFrame(fingerprint::ImageSize imageSize) {
    return {std::max(kFrame.width, imageSize.width), std::max(kFrame.height, imageSize.height)};
}

class FprintSensor {
public:
    FprintSensor();
    ~FprintSensor();
    FprintSensor(const FprintSensor&) = delete;
    FprintSensor& operator=(const FprintSensor&) = delete;

    int32_t SensorOpen();
    int32_t CaptureImage(uint8_t* features, int32_t* featureLength, int32_t timeoutMs);
    int32_t CreateEnrollTemplate(uint8_t* const slots[3], uint8_t* features, int32_t* featureLength);
    int32_t IdentifyBegin(const uint8_t* probe);
    int32_t MatchTemplate(const uint8_t* storedTemplate);
    void IdentifyEnd();
    int32_t DevicePresent();
    void SensorAbort();
    int32_t SetMode(int32_t code, void* p1, void* p2);

    // Every device libfprint sees, with whether it can capture images.
    std::vector<DeviceDescription> Devices();

    // What libfprint said about the calling thread's last failed call (empty
    // when it said nothing); cleared by ClearFailureText.
    static const std::string& FailureText();
    static void ClearFailureText();
    static void SetFailureText(std::string text);

private:
    struct LastCapture {
        int32_t verdict = 0;
        int32_t frameRate = 0;
    };

    // Opens the selected reader; an abort after `generation` ends the wait.
    std::optional<ReaderFailure> Open(uint64_t generation);
    uint64_t AbortGeneration();
    bool AbortedSince(uint64_t generation);
    // The completion's value, or none once `until` passed or an abort came.
    template <typename T>
    std::optional<T> AwaitUnlessAborted(const Completion<T>& completion, std::chrono::steady_clock::time_point until,
                                        uint64_t generation);
    static int32_t Failed(const ReaderFailure& failure);  // notes libfprint's words, returns the code
    int32_t FinishCapture(const CaptureOutcome& outcome, uint8_t* features, int32_t* featureLength);

    GlibLoop loop_;
    std::unique_ptr<Reader> reader_;  // lives and dies on the loop thread

    fingerprint::CaptureBuffers captureBuffers_{kFrame};  // per thread: needs no lock
    std::mutex mutex_;
    std::condition_variable changed_;  // a capture ended, or an abort
    bool capturing_ = false;
    uint64_t abortGeneration_ = 0;
    LastCapture last_;
    int32_t lastScore_ = 0;
    int32_t lastTemplateMinutiae_ = 0;
    std::shared_ptr<const fingerprint::PreparedFeatures> identifyProbe_;  // prepared once for every record
};

}  // namespace halvard::fprint
