// libfprint's own matcher (bozorth3 over its minutiae), driven as a reader
// would drive it: images go through libfprint's virtual image device, a
// finger is enrolled from one image per enrollment stage, and a probe image is
// verified against an enrolled print or identified against a gallery.
//
// libfprint reports match or no match only: its score stays inside the
// library. The device and libfprint run on a GLib loop thread of this object;
// the calls block the calling thread, which feeds the images.
#pragma once

#include <fprint.h>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "glib_loop.h"
#include "minutia_features.h"
#include "virtual_image_socket.h"

namespace halvard::eval {

using GreyImage = fprint::GreyImage;

// An enrolled print (shared reference to libfprint's object).
using LibfprintPrint = std::shared_ptr<FpPrint>;

struct LibfprintEnrollment {
    LibfprintPrint print;      // set when every stage was completed
    int refusedImages = 0;     // images libfprint asked to retry (no usable minutiae)
    std::string failure;       // why there is no print
};

// The outcome of one verify or identify attempt.
struct LibfprintDecision {
    bool read = false;     // libfprint made a decision (it could read the probe)
    bool matched = false;  // verify: the print matched
    int matchIndex = -1;   // identify: the first gallery print that matched, -1 for none
    std::string failure;   // when not read: libfprint's words
    // bozorth3's scores, one per enrolled print compared, in libfprint's order
    // (it stops at the first that reaches its threshold; empty when its log
    // does not reach this process).
    std::vector<int> scores;
};

class LibfprintMatcher {
public:
    // Points FP_VIRTUAL_IMAGE at a socket of this object's own (so construct it
    // before other threads read the environment), starts libfprint and opens
    // the virtual image device. Failure() says when that did not work.
    LibfprintMatcher();
    ~LibfprintMatcher();
    LibfprintMatcher(const LibfprintMatcher&) = delete;
    LibfprintMatcher& operator=(const LibfprintMatcher&) = delete;

    // Open, and no image was lost on the way to the device.
    bool Ready() const { return device_ != nullptr && !givenUp_; }
    const std::string& Failure() const { return failure_; }
    // How many images an enrollment takes (libfprint's enrollment stages).
    int EnrollStages() const { return stages_; }
    // libfprint's bozorth3 threshold for image devices (a fixed score in the
    // library; reported, not read from it).
    static constexpr int kBozorthThreshold = 40;

    // Feeds the images in order, one per stage; an image libfprint refuses is
    // replaced by the next. No print when the images run out first.
    LibfprintEnrollment Enroll(std::span<const GreyImage> images);
    LibfprintDecision Verify(const LibfprintPrint& enrolled, const GreyImage& probe);
    // Gallery order matters: libfprint answers with the first print that matches.
    LibfprintDecision Identify(std::span<const LibfprintPrint> gallery, const GreyImage& probe);

private:
    struct Operation;
    bool Feed(const GreyImage& image);
    void Open();
    void Cancel(const std::shared_ptr<Operation>& op);
    std::string GiveUp(std::string reason);
    static void OnDebugLine(const gchar* domain, GLogLevelFlags level, const gchar* message, gpointer self);
    LibfprintDecision Match(const std::function<void(const std::shared_ptr<Operation>&)>& start, const GreyImage& probe,
                            const FpPrint** matchedPrint = nullptr);

    std::string socketPath_;
    std::unique_ptr<fprint::VirtualImageSocket> feed_;  // one message per connection, the last kept open
    std::string failure_;
    std::unique_ptr<fprint::GlibLoop> loop_;
    FpContext* context_ = nullptr;
    FpDevice* device_ = nullptr;
    int stages_ = 0;
    bool givenUp_ = false;
    std::array<guint, 2> logHandlers_{};
    guint scoreHandler_ = 0;
    std::weak_ptr<Operation> scoring_;  // loop thread only: the match whose scores libfprint logs
};

}  // namespace halvard::eval
