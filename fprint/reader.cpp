/*
 * Wraps libfprint for one selected capture device: it lists devices from a context made on first
 * use, opens the selected one, runs one capture at a time and closes devices asynchronously.
 * Callers of Open gather in a waiter list, and the open starts only when no close is outstanding;
 * OnClosed starts a queued open once the last close ends. A capture lives in a PendingCapture that
 * holds its own device reference, cancellable, time-out source and finger-status handler, and
 * OnCaptured turns libfprint's result into a CaptureOutcome for the caller. A capture given up by
 * Abandon blocks its device until libfprint ends it, and the device is then dropped so that the
 * next call reopens it.
 */
#include "reader.h"

#include <cstdio>
#include <cstring>
#include <string_view>
#include <utility>

#include "image_minutiae.h"
#include "reasons.h"

namespace halvard::fprint {
namespace {

using Clock = std::chrono::steady_clock;

// How long teardown lets libfprint finish a cancelled capture or a close.
constexpr gint64 kTeardownMicroseconds = 3 * G_USEC_PER_SEC;

// Reads the GObject "removed" property into a gboolean; any nonzero value counts as removed.
bool IsRemoved(FpDevice* device) {
    gboolean removed = FALSE;
    g_object_get(device, "removed", &removed, nullptr);
    return removed != FALSE;
}

bool CanCapture(FpDevice* device) { return fp_device_has_feature(device, FP_DEVICE_FEATURE_CAPTURE) != FALSE; }

void Report(std::string_view what, const ReaderFailure& failure) {
    std::fprintf(stderr, "halvard fprint: %.*s: %s\n", static_cast<int>(what.size()), what.data(), failure.message.c_str());
}

// Runs the loop (nested, on the loop thread) until done() or the deadline.
template <typename Done> void IterateUntil(Done done) {
    const gint64 deadline = g_get_monotonic_time() + kTeardownMicroseconds;
    // The wait is bounded to kTeardownMicroseconds (3 s) from the call. Each pass dispatches at
    // most one ready source without blocking, and sleeps 1 ms when nothing was ready so that the
    // wait does not spin.
    while (!done() && g_get_monotonic_time() < deadline)
        if (!g_main_context_iteration(nullptr, FALSE)) g_usleep(1000);
}

}  // namespace

// The reason starts as fallbackReason and is replaced only for the cases recognised below;
// libfprint's message is kept in every case, and a null error gets the fallback with fixed text.
ReaderFailure FailureFromError(const GError* error, int32_t fallbackReason) {
    if (!error) return {fallbackReason, "failed without a reason"};
    ReaderFailure failure{fallbackReason, error->message ? error->message : ""};
    if (error->domain == FP_DEVICE_ERROR) {
        switch (error->code) {
        case FP_DEVICE_ERROR_BUSY: failure.reason = HSR_Busy; break;
        case FP_DEVICE_ERROR_REMOVED:
        case FP_DEVICE_ERROR_NOT_OPEN: failure.reason = HSR_NoDevice; break;
        case FP_DEVICE_ERROR_NOT_SUPPORTED: failure.reason = HSR_NotImplemented; break;
        default: break;
        }
    } else if (g_error_matches(error, G_IO_ERROR, G_IO_ERROR_PERMISSION_DENIED) ||
               (std::string_view(g_quark_to_string(error->domain)) == "g-usb-device-error-quark" &&
                (failure.message.find("ermission") != std::string::npos || failure.message.find("ccess") != std::string::npos))) {
        // Reached for GIO's permission-denied code, or for an error in the USB device domain
        // (matched by its quark name) whose message contains "ermission" or "ccess". Leaving out
        // the first letter matches either capitalisation.
        failure.reason = HSR_AccessDenied;
    } else if (g_error_matches(error, G_IO_ERROR, G_IO_ERROR_NOT_FOUND)) {  // the device node is gone
        failure.reason = HSR_NoDevice;
    }
    return failure;
}

struct Reader::PendingCapture {
    FpDevice* device = nullptr;  // a reference is held
    GCancellable* cancellable = g_cancellable_new();
    GSource* timeout = nullptr;
    gulong statusHandler = 0;
    // 0 means not cancelled; CancelCapture keeps the first nonzero reason, which OnCaptured then
    // reports in place of libfprint's cancel error.
    int32_t cancelReason = 0;
    Clock::time_point started = Clock::now();
    // Set only at the first finger-present status, and used as the start of readTime.
    std::optional<Clock::time_point> fingerOn;
    std::function<void(CaptureOutcome)> done;

    // The time-out source is destroyed before it is released, so it cannot fire for a freed
    // capture. The status handler is disconnected while the device reference is still held.
    ~PendingCapture() {
        if (timeout) {
            g_source_destroy(timeout);
            g_source_unref(timeout);
        }
        if (statusHandler) g_signal_handler_disconnect(device, statusHandler);
        g_object_unref(cancellable);
        g_object_unref(device);
    }
};

Reader::Reader() = default;

Reader::~Reader() {
    // No close completion would start a queued open after teardown, so its waiters get NoDevice
    // here.
    if (std::exchange(openQueued_, false)) NotifyOpenWaiters(ReaderFailure{HSR_NoDevice, "the module is shutting down"});
    Forget();
    // libfprint calls back into this object until its open and close calls are done.
    IterateUntil([this] { return !opening_ && closing_ == 0; });
    // The context goes last, once the callbacks that use this object have finished or the wait has
    // run out.
    if (context_) g_object_unref(context_);
}

void Reader::CloseAndRelease(FpDevice* device) {
    // Counted before the asynchronous close starts, so that Open queues behind it; OnClosed drops
    // the count and the reference.
    ++closing_;
    fp_device_close(device, nullptr, &Reader::OnClosed, this);
}

void Reader::OnClosed(GObject* source, GAsyncResult* result, gpointer data) {
    GError* error = nullptr;
    // A removed device closes with "removed"; it is closed all the same.
    if (!fp_device_close_finish(FP_DEVICE(source), result, &error)) g_error_free(error);
    // Releases the reference that CloseAndRelease took over.
    g_object_unref(source);
    auto* self = static_cast<Reader*>(data);
    --self->closing_;
    // A queued open starts only when the last outstanding close ends. For example, with two closes
    // pending, the first completion leaves closing_ at 1 and the open keeps waiting.
    if (self->closing_ == 0 && std::exchange(self->openQueued_, false)) self->StartOpen();
}

FpContext* Reader::Context() {
    // Created on first use and kept until destruction.
    if (!context_) context_ = fp_context_new();
    return context_;
}

std::vector<DeviceDescription> Reader::Devices() {
    std::vector<DeviceDescription> out;
    GPtrArray* devices = fp_context_get_devices(Context());
    // A null array is treated as empty. Removed devices are skipped, and missing names or drivers
    // become empty strings.
    for (guint i = 0; devices && i < devices->len; ++i) {
        auto* device = static_cast<FpDevice*>(g_ptr_array_index(devices, i));
        if (IsRemoved(device)) continue;
        const char* name = fp_device_get_name(device);
        const char* driver = fp_device_get_driver(device);
        out.push_back({name ? name : "", driver ? driver : "", CanCapture(device)});
    }
    return out;
}

std::vector<FpDevice*> Reader::CaptureDevices() {
    std::vector<FpDevice*> out;
    GPtrArray* devices = fp_context_get_devices(Context());
    for (guint i = 0; devices && i < devices->len; ++i) {
        auto* device = static_cast<FpDevice*>(g_ptr_array_index(devices, i));
        // No reference is taken here; SelectedDevice refs the device it keeps.
        if (CanCapture(device) && !IsRemoved(device)) out.push_back(device);
    }
    return out;
}

int Reader::CaptureDeviceCount() { return static_cast<int>(CaptureDevices().size()); }

FpDevice* Reader::SelectedDevice() {
    // Once device_ is set it is returned as it is. The index is resolved into the capture-capable
    // list only when no device is held, and an out-of-range index gives null.
    if (device_) return device_;
    const auto devices = CaptureDevices();
    if (selected_ < 0 || selected_ >= static_cast<int>(devices.size())) return nullptr;
    device_ = FP_DEVICE(g_object_ref(devices[static_cast<size_t>(selected_)]));
    return device_;
}

bool Reader::Select(int index) {
    // The index is checked against the current count. Selecting the same index keeps the device
    // and its open state. A different index first drops the device (closing it when open), and the
    // new device is resolved later.
    if (index < 0 || index >= CaptureDeviceCount()) return false;
    if (index != selected_) {
        Forget();
        selected_ = index;
    }
    return true;
}

bool Reader::SelectedPresent() {
    FpDevice* device = SelectedDevice();
    return device && !IsRemoved(device);
}

void Reader::Forget() {
    if (capture_) {
        CancelCapture(HSR_Aborted);
        // Cancelling only makes a request, so the loop runs until OnCaptured clears capture_ or
        // the deadline passes. The reset then drops a capture libfprint never ended, and a late
        // OnCaptured finds no capture and discards its result.
        IterateUntil([this] { return capture_ == nullptr; });
        capture_.reset();
    }
    if (!device_) return;
    if (removedHandler_) g_signal_handler_disconnect(device_, removedHandler_);
    removedHandler_ = 0;
    FpDevice* device = std::exchange(device_, nullptr);
    // A device still opening is only unreferenced here; OnOpened sees that it is no longer device_
    // and closes it if it opened.
    if (open_ && !opening_)
        CloseAndRelease(device);
    else
        g_object_unref(device);
    open_ = false;
}

void Reader::Open(std::function<void(std::optional<ReaderFailure>)> done) {
    FpDevice* device = SelectedDevice();
    // The checks run in order: an abandoned capture on this device refuses first, then a missing
    // or removed device, and an already open device then succeeds at once.
    if (HeldByAbandonedCapture(device)) {
        done(ReaderFailure{HSR_Busy, kStuckReaderText});
        return;
    }
    if (!device || IsRemoved(device)) {
        done(ReaderFailure{HSR_NoDevice, "no fingerprint reader that can capture images"});
        return;
    }
    if (open_) {
        done(std::nullopt);
        return;
    }
    // Callers that arrive while an open is in progress join the list, and all of them get the
    // single result.
    openWaiters_.push_back(std::move(done));
    if (opening_) return;
    opening_ = true;
    // libfprint refuses to open a device whose close it has not finished
    // ("already opened"), as after a given-up capture: the open then starts
    // once that close is done.
    if (closing_ > 0) {
        openQueued_ = true;
        return;
    }
    StartOpen();
}

void Reader::StartOpen() {
    // Checked again, because the device can be removed while the open waits behind closes.
    FpDevice* device = SelectedDevice();
    if (!device || IsRemoved(device)) {
        NotifyOpenWaiters(ReaderFailure{HSR_NoDevice, "no fingerprint reader that can capture images"});
        return;
    }
    fp_device_open(device, nullptr, &Reader::OnOpened, this);
}

void Reader::NotifyOpenWaiters(std::optional<ReaderFailure> failure) {
    opening_ = false;
    // The list is moved out and opening_ is cleared before any waiter runs, so a waiter that calls
    // Open again starts a fresh list and a new open.
    auto waiters = std::move(openWaiters_);
    openWaiters_.clear();
    for (auto& waiter : waiters) waiter(failure);
}

void Reader::OnOpened(GObject* source, GAsyncResult* result, gpointer data) {
    auto* self = static_cast<Reader*>(data);
    GError* error = nullptr;
    const bool opened = fp_device_open_finish(FP_DEVICE(source), result, &error) != FALSE;
    self->opening_ = false;
    std::optional<ReaderFailure> failure;
    if (!opened) {
        failure = FailureFromError(error, HSR_GeneralFailure);
        Report("opening the reader", *failure);
        g_error_free(error);
    }
    if (FP_DEVICE(source) != self->device_) {
        // The selection moved on while the device was opening.
        if (opened) self->CloseAndRelease(FP_DEVICE(g_object_ref(source)));
        // Waiters for the old device get NoDevice, unless the open itself failed; in that case its
        // own failure stands.
        if (!failure) failure = ReaderFailure{HSR_NoDevice, "another reader was selected"};
    } else if (opened) {
        self->open_ = true;
        // Connected only once the device is open and current; Forget disconnects it.
        self->removedHandler_ = g_signal_connect(source, "removed", G_CALLBACK(&Reader::OnRemoved), self);
    }
    self->NotifyOpenWaiters(std::move(failure));
}

void Reader::OnRemoved(FpDevice* device, gpointer data) {
    auto* self = static_cast<Reader*>(data);
    std::fprintf(stderr, "halvard fprint: the reader \"%s\" was removed\n", fp_device_get_name(device));
    // Only the current device is dropped: Forget cancels its capture and, when it is open, closes
    // it.
    if (device == self->device_) self->Forget();
}

void Reader::Capture(int timeoutMs, std::function<void(CaptureOutcome)> done) {
    CaptureOutcome outcome;
    FpDevice* device = SelectedDevice();
    // The refusals run in order: a capture abandoned on this device, then a pending capture, then
    // a device that is missing, removed or not open.
    if (HeldByAbandonedCapture(device)) {
        outcome.failure = ReaderFailure{HSR_Busy, kStuckReaderText};
    } else if (capture_) {
        outcome.failure = ReaderFailure{HSR_Busy, "a capture is pending"};
    } else if (!device || IsRemoved(device) || !open_) {
        outcome.failure = ReaderFailure{HSR_NoDevice, "the reader is not open"};
    }
    if (outcome.failure) {
        done(std::move(outcome));
        return;
    }
    // The capture holds its own device reference, so the device stays alive after Forget drops
    // device_, until the capture is destroyed.
    capture_ = std::make_unique<PendingCapture>();
    capture_->device = FP_DEVICE(g_object_ref(device));
    capture_->done = std::move(done);
    capture_->statusHandler = g_signal_connect(device, "notify::finger-status", G_CALLBACK(&Reader::OnFingerStatus), this);
    // Negative time-outs become 0, and such a source fires on the next loop pass and cancels the
    // capture with HSR_Timeout.
    capture_->timeout = g_timeout_source_new(static_cast<guint>(std::max(timeoutMs, 0)));
    g_source_set_callback(capture_->timeout, &Reader::OnTimeout, this, nullptr);
    g_source_attach(capture_->timeout, g_main_context_default());
    fp_device_capture(device, TRUE, capture_->cancellable, &Reader::OnCaptured, this);
}

void Reader::OnFingerStatus(GObject* device, GParamSpec*, gpointer data) {
    auto* self = static_cast<Reader*>(data);
    if (!self->capture_ || self->capture_->fingerOn) return;
    // The time is taken only at the first status that includes "present"; later changes leave it
    // as it is.
    if (fp_device_get_finger_status(FP_DEVICE(device)) & FP_FINGER_STATUS_PRESENT) self->capture_->fingerOn = Clock::now();
}

gboolean Reader::OnTimeout(gpointer data) {
    static_cast<Reader*>(data)->CancelCapture(HSR_Timeout);
    // The source fires once; the PendingCapture destructor still destroys and releases the source
    // object.
    return G_SOURCE_REMOVE;
}

void Reader::CancelCapture(int32_t reason) {
    // The first reason sticks: a time-out after an abort leaves HSR_Aborted. The result itself
    // still arrives through OnCaptured.
    if (!capture_ || capture_->cancelReason != 0) return;
    capture_->cancelReason = reason;
    g_cancellable_cancel(capture_->cancellable);
}

bool Reader::HeldByAbandonedCapture(FpDevice* device) const {
    return device && abandoned_ && abandoned_->device == device;
}

// The pending capture moves aside so that capture_ is free, and its callback is cleared so its
// result goes nowhere. Its cancellable and device reference stay alive until OnCaptured resets
// abandoned_.
void Reader::Abandon() {
    if (!capture_) return;
    std::fprintf(stderr, "halvard fprint: %s; it is opened again once libfprint ends it\n", kStuckReaderText);
    abandoned_ = std::move(capture_);
    abandoned_->done = nullptr;
}

void Reader::OnCaptured(GObject* source, GAsyncResult* result, gpointer data) {
    auto* self = static_cast<Reader*>(data);
    GError* error = nullptr;
    FpImage* image = fp_device_capture_finish(FP_DEVICE(source), result, &error);
    const bool abandonedEnded = self->HeldByAbandonedCapture(FP_DEVICE(source));
    if (abandonedEnded || !self->capture_ || FP_DEVICE(source) != self->capture_->device) {  // given up: abandoned, or at teardown
        if (image) g_object_unref(image);
        if (error) g_error_free(error);
        if (abandonedEnded) {
            // The reader is closed at last, and the next call opens it afresh.
            self->abandoned_.reset();
            // The device is still marked open, so Forget closes it, and the next Open starts
            // afresh after that close.
            if (FP_DEVICE(source) == self->device_) self->Forget();
        }
        return;
    }
    CaptureOutcome outcome;
    const PendingCapture& pending = *self->capture_;
    // Counted from the finger first seen, or from the capture start when no finger status came.
    // For example, a start at 0 ms, a finger at 400 ms and an image at 900 ms give 500 ms.
    outcome.readTime = Clock::now() - pending.fingerOn.value_or(pending.started);
    if (image) {
        CapturedImage captured;
        gsize length = 0;
        const guchar* data = fp_image_get_data(image, &length);
        captured.size = {static_cast<int>(fp_image_get_width(image)), static_cast<int>(fp_image_get_height(image))};
        // The pixels are copied out before the image is released below.
        captured.pixels.assign(data, data + length);
        captured.minutiae = PictureMinutiae(image);
        outcome.image = std::move(captured);
        g_object_unref(image);
    } else if (error && error->domain == FP_DEVICE_RETRY) {
        // The retry domain's error code is taken as the FpDeviceRetry value.
        outcome.retry = static_cast<FpDeviceRetry>(error->code);
        std::fprintf(stderr, "halvard fprint: the reader asks for another try: %s\n", error->message);
    } else if (g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED) && pending.cancelReason != 0) {
        // The caller's doing: libfprint's "cancelled" adds nothing to the reason.
        outcome.failure = ReaderFailure{pending.cancelReason, ""};
    } else {
        outcome.failure = FailureFromError(error, HSR_CaptureFailed);
        Report("capture", *outcome.failure);
    }
    // The error is freed on every path, after its message has been copied or printed.
    if (error) g_error_free(error);
    self->FinishCapture(std::move(outcome));
}

void Reader::FinishCapture(CaptureOutcome outcome) {
    // The callback is moved out and capture_ reset before the call, so the callback can start the
    // next capture at once.
    auto done = std::move(capture_->done);
    capture_.reset();
    if (done) done(std::move(outcome));
}

}  // namespace halvard::fprint
