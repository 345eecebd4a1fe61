/*
 * Drives libfprint's virtual image device to enroll, verify and identify grey images with
 * libfprint's own matcher. The constructor creates a socket feed and points the virtual_image
 * driver at it through FP_VIRTUAL_IMAGE. It then hooks libfprint's logging, starts a GLib loop
 * thread and opens the device. From then on every libfprint call runs on that loop thread through
 * loop_->Run. Each operation gets a shared Operation: callbacks on the loop thread update it under
 * its mutex, while the calling thread feeds images and waits with time limits. Match also points
 * scoring_ at its Operation, so the debug-log handler can collect bozorth3's scores.
 */
#include "eval/libfprint_matcher.h"

#include <unistd.h>

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <utility>
#include <vector>

#include "completion.h"
#include "virtual_image_socket.h"

namespace halvard::eval {
namespace {

using namespace std::chrono_literals;

constexpr char kVirtualImageDriver[] = "virtual_image";
// A generous bound on libfprint reading one image (its minutiae detection).
constexpr auto kImageWait = 30s;
constexpr auto kOpenWait = 10s;

// The process id plus a process-wide counter gives each matcher in the process its own socket
// path.
std::string NewSocketPath() {
    static std::atomic<int> counter{0};
    return "/tmp/halvard-eval-" + std::to_string(::getpid()) + "-" + std::to_string(counter++) + ".sock";
}

std::string ErrorText(const GError* error) { return error && error->message ? error->message : "failed without a reason"; }

// libfprint warns on stderr about what the results already say (a probe with
// no minutiae, a replaced connection); those warnings are dropped.
constexpr std::array<const char*, 2> kQuietDomains{"libfprint-virtual_image", "libfprint-image_device"};
// Log handler that discards every message it receives.
void Ignore(const gchar*, GLogLevelFlags, const gchar*, gpointer) {}

// libfprint computes bozorth3's score of each print it compares and writes
// it only to its debug log ("score S/THRESHOLD"); the log is where it is read.
constexpr char kScoreDomain[] = "libfprint-print";

struct PrintUnref {
    void operator()(FpPrint* print) const { g_object_unref(print); }
};
using PrintRef = std::unique_ptr<FpPrint, PrintUnref>;

PrintBytes Serialize(FpPrint* print) {
    guchar* data = nullptr;
    gsize length = 0;
    GError* error = nullptr;
    // An empty byte vector stands for a null print or one that could not be serialized.
    if (!print || !fp_print_serialize(print, &data, &length, &error)) {
        if (error) g_error_free(error);
        return {};
    }
    // Copies the bytes, then frees libfprint's buffer with g_free.
    PrintBytes out(data, data + length);
    g_free(data);
    return out;
}

// nullptr with the reason when the bytes hold no print.
PrintRef Deserialize(const PrintBytes& bytes, std::string* why) {
    // libfprint asserts on fewer bytes than its header: that is checked here.
    if (bytes.size() <= 3) {
        *why = "no print";
        return nullptr;
    }
    GError* error = nullptr;
    PrintRef print(fp_print_deserialize(bytes.data(), bytes.size(), &error));
    if (!print) {
        *why = ErrorText(error);
        if (error) g_error_free(error);
    }
    return print;
}

}  // namespace

// One enroll, verify or identify: what the loop thread reports back to the
// caller. Callbacks hold it through a shared reference of their own, so a
// report that arrives after the caller gave up lands harmlessly.
struct LibfprintMatcher::Operation {
    std::mutex mutex;
    std::condition_variable changed;
    int imagesRead = 0;       // progress or match reports: the device took an image
    int stagesDone = 0;
    // Images that libfprint reported with an error during enrollment.
    int refused = 0;
    std::vector<ImageRead> reads;  // enrollment: each image read, with its own print
    std::vector<int> scores;   // bozorth3's scores in the order libfprint computed them
    bool done = false;
    FpPrint* print = nullptr;  // enrolled print / identify's match (owned)
    gboolean matched = FALSE;
    GError* error = nullptr;
    // Each operation has its own cancellable, released in the destructor.
    GCancellable* cancellable = g_cancellable_new();

    ~Operation() {
        if (print) g_object_unref(print);
        if (error) g_error_free(error);
        g_object_unref(cancellable);
    }

    // Every change happens under the mutex and then wakes all waiters, so the predicate in WaitFor
    // sees it.
    template <typename Update> void Report(Update update) {
        {
            std::lock_guard lock(mutex);
            update();
        }
        changed.notify_all();
    }
    // False when the limit passed with the predicate still false.
    template <typename Ready> bool WaitFor(Ready ready, std::chrono::seconds limit) {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, limit, ready);
    }

    using Ref = std::shared_ptr<Operation>;
    // Each registration with libfprint gets its own heap-held copy of the shared_ptr, so the
    // Operation lives until the last copy is deleted.
    static gpointer NewRef(const Ref& op) { return new Ref(op); }
    static Operation& From(gpointer data) { return **static_cast<Ref*>(data); }
    static void DeleteRef(gpointer data) { delete static_cast<Ref*>(data); }

    static void OnEnrollProgress(FpDevice*, gint completed, FpPrint* print, gpointer data, GError* error) {
        Operation& op = From(data);
        // A refused image still counts as read, with empty print bytes. The print is serialized
        // before the lock is taken.
        ImageRead read{true, error ? PrintBytes{} : Serialize(print)};
        op.Report([&] {
            ++op.imagesRead;
            // libfprint passes the number of stages completed so far, so this is an assignment,
            // not an increment.
            op.stagesDone = completed;
            if (error) ++op.refused;
            op.reads.push_back(std::move(read));
        });
    }
    static void OnMatchReport(FpDevice*, FpPrint*, FpPrint*, gpointer data, GError*) {
        Operation& op = From(data);
        op.Report([&] { ++op.imagesRead; });
    }
    static void OnEnrolled(GObject* source, GAsyncResult* result, gpointer data) {
        GError* error = nullptr;
        FpPrint* print = fp_device_enroll_finish(FP_DEVICE(source), result, &error);
        Finish(data, print, FALSE, error);
    }
    static void OnVerified(GObject* source, GAsyncResult* result, gpointer data) {
        GError* error = nullptr;
        gboolean matched = FALSE;
        fp_device_verify_finish(FP_DEVICE(source), result, &matched, nullptr, &error);
        Finish(data, nullptr, matched, error);
    }
    static void OnIdentified(GObject* source, GAsyncResult* result, gpointer data) {
        GError* error = nullptr;
        FpPrint* match = nullptr;
        fp_device_identify_finish(FP_DEVICE(source), result, &match, nullptr, &error);
        Finish(data, match, match != nullptr, error);
    }
    // Takes over the print and the error, which the destructor releases, then deletes the
    // reference that came with the finish callback.
    static void Finish(gpointer data, FpPrint* print, gboolean matched, GError* error) {
        Operation& op = From(data);
        op.Report([&] {
            op.done = true;
            op.print = print;
            op.matched = matched;
            op.error = error;
        });
        DeleteRef(data);
    }
};

// The socket exists and FP_VIRTUAL_IMAGE names it before Open looks for the device, so the device
// found there reads from this matcher's socket.
LibfprintMatcher::LibfprintMatcher() : socketPath_(NewSocketPath()), feed_(std::make_unique<fprint::VirtualImageSocket>(socketPath_)) {
    ::setenv("FP_VIRTUAL_IMAGE", socketPath_.c_str(), 1);
    // The score handler receives this object as its user data; OnDebugLine reads scoring_ through
    // it.
    scoreHandler_ = g_log_set_handler(kScoreDomain, G_LOG_LEVEL_DEBUG, &LibfprintMatcher::OnDebugLine, this);
    for (size_t i = 0; i < kQuietDomains.size(); ++i)
        logHandlers_[i] = g_log_set_handler(kQuietDomains[i], static_cast<GLogLevelFlags>(G_LOG_LEVEL_WARNING | G_LOG_LEVEL_MESSAGE),
                                            &Ignore, nullptr);
    loop_ = std::make_unique<fprint::GlibLoop>();
    Open();
}

// On the loop thread: finds the first device whose driver is virtual_image, keeps a reference to
// it, reads its stage count and opens it asynchronously. The result comes back through the
// Completion, with empty text meaning success.
void LibfprintMatcher::Open() {
    fprint::Completion<std::string> opened;  // empty text: open
    const bool started = loop_->Run([&] {
        context_ = fp_context_new();
        GPtrArray* devices = fp_context_get_devices(context_);
        for (guint i = 0; devices && i < devices->len && !device_; ++i) {
            auto* device = static_cast<FpDevice*>(g_ptr_array_index(devices, i));
            if (g_strcmp0(fp_device_get_driver(device), kVirtualImageDriver) == 0) device_ = FP_DEVICE(g_object_ref(device));
        }
        if (!device_) {
            opened.Setter()("libfprint offers no virtual image device");
            return;
        }
        stages_ = fp_device_get_nr_enroll_stages(device_);
        // The setter is moved to the heap because the C callback outlives this lambda. The
        // callback takes it back into a unique_ptr, so it is deleted after one use.
        auto* setter = new std::function<void(std::string)>(opened.Setter());
        fp_device_open(device_, nullptr, [](GObject* source, GAsyncResult* result, gpointer data) {
            std::unique_ptr<std::function<void(std::string)>> set(static_cast<std::function<void(std::string)>*>(data));
            GError* error = nullptr;
            if (fp_device_open_finish(FP_DEVICE(source), result, &error)) {
                (*set)("");
            } else {
                (*set)("opening libfprint's virtual image device: " + ErrorText(error));
                g_error_free(error);
            }
        }, setter);
    });
    // Run returned false, so nothing ran on the loop: there is no device and failure_ says why.
    if (!started) {
        failure_ = "libfprint cannot run: another thread drives GLib's default main context";
        return;
    }
    const auto outcome = opened.WaitFor(kOpenWait);
    // A timeout also counts as a failure. On any failure the device reference is released on the
    // loop thread, and the destructor then skips the close.
    failure_ = outcome ? *outcome : "libfprint's virtual image device did not open in time";
    if (!failure_.empty() && device_) {
        loop_->Run([this] { g_object_unref(std::exchange(device_, nullptr)); });
    }
}

// Closes the device and waits up to kOpenWait. It then releases the device and context on the loop
// thread before stopping the loop. The log handlers are removed only after the loop is gone, and
// the socket file is unlinked last.
LibfprintMatcher::~LibfprintMatcher() {
    if (device_) {
        fprint::Completion<bool> closed;
        loop_->Run([&] {
            auto* setter = new std::function<void(bool)>(closed.Setter());
            fp_device_close(device_, nullptr, [](GObject* source, GAsyncResult* result, gpointer data) {
                std::unique_ptr<std::function<void(bool)>> set(static_cast<std::function<void(bool)>*>(data));
                GError* error = nullptr;
                if (!fp_device_close_finish(FP_DEVICE(source), result, &error)) g_error_free(error);
                (*set)(true);
            }, setter);
        });
        closed.WaitFor(kOpenWait);
    }
    loop_->Run([this] {
        if (device_) g_object_unref(std::exchange(device_, nullptr));
        if (context_) g_object_unref(std::exchange(context_, nullptr));
    });
    loop_.reset();
    for (size_t i = 0; i < kQuietDomains.size(); ++i) g_log_remove_handler(kQuietDomains[i], logHandlers_[i]);
    g_log_remove_handler(kScoreDomain, scoreHandler_);
    ::unlink(socketPath_.c_str());
}

// On the loop thread, where libfprint matches.
void LibfprintMatcher::OnDebugLine(const gchar*, GLogLevelFlags, const gchar* message, gpointer data) {
    auto* self = static_cast<LibfprintMatcher*>(data);
    int score = 0, threshold = 0;
    const auto op = self->scoring_.lock();
    // Keeps a score only while a Match has set scoring_, its Operation is still alive, and the
    // line has the form "score S/T". The threshold is parsed but not kept.
    if (!op || !message || std::sscanf(message, "score %d/%d", &score, &threshold) != 2) return;
    op->Report([&] { op->scores.push_back(score); });
}

void LibfprintMatcher::NoteOverheating(const GError* error) {
    // Once libfprint has reported the device too hot, Heat answers Hot from then on without asking
    // the device.
    if (g_error_matches(error, FP_DEVICE_ERROR, FP_DEVICE_ERROR_TOO_HOT)) overheated_ = true;
}

DeviceHeat LibfprintMatcher::Heat() {
    if (overheated_) return DeviceHeat::Hot;
    FpTemperature temperature = FP_TEMPERATURE_COLD;
    if (device_) loop_->Run([&] { temperature = fp_device_get_temperature(device_); });
    // Anything other than cold or warm counts as hot.
    return temperature == FP_TEMPERATURE_COLD ? DeviceHeat::Cold : temperature == FP_TEMPERATURE_WARM ? DeviceHeat::Warm : DeviceHeat::Hot;
}

// A device that lost an image is in no known state: every later call fails
// at once with the reason, instead of waiting for it again.
std::string LibfprintMatcher::GiveUp(std::string reason) {
    failure_ = reason;
    givenUp_ = true;
    return reason;
}

// Sends the pixels over the socket; false means the device did not take them.
bool LibfprintMatcher::Feed(const GreyImage& image) { return feed_->SendImage(image.pixels, image.size); }

// Cancels on the loop thread, then waits up to kOpenWait for the finish callback to mark the
// operation done.
void LibfprintMatcher::Cancel(const std::shared_ptr<Operation>& op) {
    loop_->Run([&] { g_cancellable_cancel(op->cancellable); });
    op->WaitFor([&] { return op->done; }, std::chrono::duration_cast<std::chrono::seconds>(kOpenWait));
}

LibfprintEnrollment LibfprintMatcher::Enroll(std::span<const GreyImage> images) {
    LibfprintEnrollment out;
    if (!Ready()) {
        out.failure = failure_;
        return out;
    }
    auto op = std::make_shared<Operation>();
    loop_->Run([&] {
        // Two separate references: one for progress reports, deleted by DeleteRef when libfprint
        // drops the progress data, and one for the finish callback, deleted in Finish.
        fp_device_enroll(device_, fp_print_new(device_), op->cancellable, &Operation::OnEnrollProgress, Operation::NewRef(op),
                         &Operation::DeleteRef, &Operation::OnEnrolled, Operation::NewRef(op));
    });
    // One image at a time: libfprint must have read one before the next is
    // sent, and nothing is sent once every stage is done (the device would
    // keep it for its next capture).
    for (size_t i = 0; i < images.size(); ++i) {
        {
            std::lock_guard lock(op->mutex);
            // Stops feeding once enrollment has finished or every stage is done. With 5 stages and
            // 8 images, 5 images go out when none is refused, and 6 when one is.
            if (op->done || op->stagesDone >= stages_) break;
        }
        if (!Feed(images[i])) {
            out.failure = GiveUp("libfprint's virtual image device did not take an image");
            break;
        }
        // Progress comes once for each image, so image i counts as read when imagesRead reaches i
        // + 1.
        const int read = static_cast<int>(i) + 1;
        if (!op->WaitFor([&] { return op->done || op->imagesRead >= read; }, kImageWait)) {
            out.failure = GiveUp("libfprint did not read an image in time");
            break;
        }
    }
    bool allStages = false;
    {
        std::lock_guard lock(op->mutex);
        allStages = op->stagesDone >= stages_;
    }
    // With every stage done libfprint is finishing; otherwise the images ran out.
    if (!op->WaitFor([&] { return op->done; }, allStages ? kImageWait : std::chrono::seconds(0))) Cancel(op);
    std::lock_guard lock(op->mutex);
    NoteOverheating(op->error);
    out.refusedImages = op->refused;
    out.images = op->reads;
    // Pads the reads to one for each image given, with default entries for images that were never
    // read, so indices match the input.
    out.images.resize(std::max(out.images.size(), images.size()));
    if (op->done && op->print && !op->error) {
        out.print = Serialize(op->print);
    }
    // Without a print, the failure text is libfprint's own error, unless that error was the
    // cancellation. Otherwise it is a count such as "libfprint refused 2 of 5 images; 3 of 5
    // stages done".
    if (out.print.empty() && out.failure.empty()) {
        out.failure = op->done && op->error && !g_error_matches(op->error, G_IO_ERROR, G_IO_ERROR_CANCELLED)
                          ? ErrorText(op->error)
                          : "libfprint refused " + std::to_string(op->refused) + " of " + std::to_string(images.size()) +
                                " images; " + std::to_string(op->stagesDone) + " of " + std::to_string(stages_) + " stages done";
    }
    return out;
}

// Shared body of Verify and Identify. start runs on the loop thread and reports whether libfprint
// was started. Then one probe image is fed, and the finish callback is awaited for up to
// kImageWait.
LibfprintDecision LibfprintMatcher::Match(const std::function<bool(const std::shared_ptr<Operation>&)>& start, const GreyImage& probe,
                                          const FpPrint** matchedPrint) {
    LibfprintDecision out;
    if (!Ready()) {
        out.failure = failure_;
        return out;
    }
    auto op = std::make_shared<Operation>();
    bool started = false;
    loop_->Run([&] {
        // Set on the loop thread before the operation starts, so this match's debug lines land in
        // this Operation's scores.
        scoring_ = op;
        started = start(op);
    });
    if (!started) {
        out.failure = "a print to compare with could not be read";
        return out;
    }
    if (!Feed(probe)) {
        out.failure = GiveUp("libfprint's virtual image device did not take an image");
        Cancel(op);
        return out;
    }
    if (!op->WaitFor([&] { return op->done; }, kImageWait)) {
        out.failure = GiveUp("libfprint did not read an image in time");
        Cancel(op);
        return out;
    }
    std::lock_guard lock(op->mutex);
    // A libfprint error makes the result a failure with read left false; overheating is noted
    // first.
    if (op->error) {
        NoteOverheating(op->error);
        out.failure = ErrorText(op->error);
        return out;
    }
    // read, matched and scores are filled only when libfprint finished without an error.
    out.read = true;
    out.matched = op->matched != FALSE;
    out.scores = op->scores;
    if (matchedPrint) *matchedPrint = op->print;  // the gallery holds it: only its address is used
    return out;
}

LibfprintDecision LibfprintMatcher::Verify(const PrintBytes& enrolled, const GreyImage& probe) {
    return Match([&](const std::shared_ptr<Operation>& op) {
        std::string why;
        PrintRef print = Deserialize(enrolled, &why);
        if (!print) return false;
        fp_device_verify(device_, print.get(), op->cancellable, &Operation::OnMatchReport, Operation::NewRef(op),
                         &Operation::DeleteRef, &Operation::OnVerified, Operation::NewRef(op));
        return true;  // libfprint holds its own reference while it verifies
    }, probe);
}

// The gallery array is built here and released on the loop thread after the match. The matched
// print is found by its address among the array's entries, which gives its gallery index.
LibfprintDecision LibfprintMatcher::Identify(std::span<const PrintBytes> gallery, const GreyImage& probe) {
    GPtrArray* prints = nullptr;
    const FpPrint* matched = nullptr;
    LibfprintDecision out = Match([&](const std::shared_ptr<Operation>& op) {
        prints = g_ptr_array_new_with_free_func(g_object_unref);
        for (const PrintBytes& bytes : gallery) {
            std::string why;
            PrintRef print = Deserialize(bytes, &why);
            // One unreadable entry stops the whole identify before libfprint starts. The prints
            // added so far are released with the array.
            if (!print) return false;
            g_ptr_array_add(prints, print.release());
        }
        fp_device_identify(device_, prints, op->cancellable, &Operation::OnMatchReport, Operation::NewRef(op),
                           &Operation::DeleteRef, &Operation::OnIdentified, Operation::NewRef(op));
        return true;
    }, probe, &matched);
    // With no match, or with a start that failed, the search finds nothing and matchIndex stays as
    // Match left it.
    for (guint i = 0; prints && matched && i < prints->len; ++i)
        if (g_ptr_array_index(prints, i) == matched) out.matchIndex = static_cast<int>(i);
    loop_->Run([&] {
        if (prints) g_ptr_array_unref(prints);
    });
    return out;
}

}  // namespace halvard::eval
