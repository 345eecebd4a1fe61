// libfprint's own matcher (bozorth3 over its minutiae), driven as a reader
// would drive it: images go through libfprint's virtual image device, a
// finger is enrolled from one image per enrollment stage, and a probe image is
// verified against an enrolled print or identified against a gallery.
//
// libfprint reports match or no match only: its score stays inside the
// library. The device and libfprint run on a GLib loop thread of this object;
// the calls block the calling thread, which feeds the images. libfprint wants
// GLib's default main context and its device is named in the environment, so
// one process holds one of these: halvard-eval runs it in worker processes
// (libfprint_worker.h).
#pragma once

#include <fprint.h>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "eval/libfprint_results.h"
#include "glib_loop.h"
#include "minutia_features.h"
#include "virtual_image_socket.h"

namespace halvard::eval {

using GreyImage = fprint::GreyImage;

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
    // libfprint's model of the device's heat: a device kept busy for about
    // three minutes gets hot and refuses to work ("too hot") until it has
    // cooled down for many more. Hot once an operation was refused for it.
    DeviceHeat Heat();

    // Feeds the images in order, one per stage; an image libfprint refuses is
    // replaced by the next. No print when the images run out first, but every
    // image read still gives its own print: fewer images than stages make
    // single prints at one detection each.
    LibfprintEnrollment Enroll(std::span<const GreyImage> images);
    LibfprintDecision Verify(const PrintBytes& enrolled, const GreyImage& probe);
    // Gallery order matters: libfprint answers with the first print that matches.
    LibfprintDecision Identify(std::span<const PrintBytes> gallery, const GreyImage& probe);

private:
    struct Operation;
    bool Feed(const GreyImage& image);
    void Open();
    void Cancel(const std::shared_ptr<Operation>& op);
    std::string GiveUp(std::string reason);
    void NoteOverheating(const GError* error);
    static void OnDebugLine(const gchar* domain, GLogLevelFlags level, const gchar* message, gpointer self);
    LibfprintDecision Match(const std::function<bool(const std::shared_ptr<Operation>&)>& start, const GreyImage& probe,
                            const FpPrint** matchedPrint = nullptr);

    std::string socketPath_;
    std::unique_ptr<fprint::VirtualImageSocket> feed_;  // one message per connection, the last kept open
    std::string failure_;
    std::unique_ptr<fprint::GlibLoop> loop_;
    FpContext* context_ = nullptr;
    FpDevice* device_ = nullptr;
    int stages_ = 0;
    bool givenUp_ = false;
    bool overheated_ = false;
    std::array<guint, 2> logHandlers_{};
    guint scoreHandler_ = 0;
    std::weak_ptr<Operation> scoring_;  // loop thread only: the match whose scores libfprint logs
};

}  // namespace halvard::eval
