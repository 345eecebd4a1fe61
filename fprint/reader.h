// libfprint's side of the module: the context, the devices that can capture
// images, opening and closing the selected one, and one capture at a time.
//
// Every member runs on the GlibLoop thread; results come back through
// callbacks on that thread.
#pragma once

#include <fprint.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "image_size.h"
#include "minutia_features.h"

namespace halvard::fprint {

struct DeviceDescription {
    std::string name;
    std::string driver;
    bool canCapture = false;
};

// A failure as the pages see it: a reason, and libfprint's words for stderr.
struct ReaderFailure {
    int32_t reason = 0;
    std::string message;
};

struct CapturedImage {
    std::vector<uint8_t> pixels;  // the picture as libfprint hands it out, top row first
    fingerprint::ImageSize size;
    DetectedMinutiae minutiae;  // pixels of that picture
};

struct CaptureOutcome {
    std::optional<CapturedImage> image;        // a finger was read
    std::optional<FpDeviceRetry> retry;        // the reader asked for another try
    std::optional<ReaderFailure> failure;      // anything else (abort, time-out, errors)
    std::chrono::steady_clock::duration readTime{};  // from the finger on the reader to the image
};

class Reader {
public:
    Reader();
    ~Reader();  // ends a pending capture and closes the device
    Reader(const Reader&) = delete;
    Reader& operator=(const Reader&) = delete;

    // Every device libfprint sees.
    std::vector<DeviceDescription> Devices();
    // The devices that can capture images are the ones the module offers.
    int CaptureDeviceCount();
    // Selects a capture device by index; the one open before is closed.
    bool Select(int index);
    bool SelectedPresent();

    // Opens the selected device (done at once when it is open already).
    void Open(std::function<void(std::optional<ReaderFailure>)> done);
    // Waits for a finger and reads it; ends with the time-out reason after
    // timeoutMs.
    void Capture(int timeoutMs, std::function<void(CaptureOutcome)> done);
    // Ends a pending capture with this reason (nothing when none is pending).
    void CancelCapture(int32_t reason);
    bool Capturing() const { return capture_ != nullptr; }
    // Gives up a cancelled capture that libfprint has not ended: its result
    // goes nowhere, the reader refuses every call until libfprint ends it, and
    // is then closed so that the next call opens it again.
    void Abandon();

private:
    struct PendingCapture;

    FpContext* Context();
    std::vector<FpDevice*> CaptureDevices();
    FpDevice* SelectedDevice();
    void Forget();  // drops the device (closing it when open)
    void CloseAndRelease(FpDevice* device);  // takes over the caller's reference
    void StartOpen();  // opens the selected device for the waiting callers
    void NotifyOpenWaiters(std::optional<ReaderFailure> failure);
    void FinishCapture(CaptureOutcome outcome);
    bool HeldByAbandonedCapture(FpDevice* device) const;

    static void OnClosed(GObject* source, GAsyncResult* result, gpointer self);
    static void OnOpened(GObject* source, GAsyncResult* result, gpointer self);
    static void OnCaptured(GObject* source, GAsyncResult* result, gpointer self);
    static void OnRemoved(FpDevice* device, gpointer self);
    static void OnFingerStatus(GObject* device, GParamSpec* spec, gpointer self);
    static gboolean OnTimeout(gpointer self);

    FpContext* context_ = nullptr;
    int selected_ = 0;
    FpDevice* device_ = nullptr;  // the selected device once it was used; a reference is held
    bool open_ = false;
    gulong removedHandler_ = 0;
    std::vector<std::function<void(std::optional<ReaderFailure>)>> openWaiters_;
    bool opening_ = false;
    int closing_ = 0;  // closes libfprint has not finished
    bool openQueued_ = false;  // an open waits for those closes to finish
    std::unique_ptr<PendingCapture> capture_;
    std::unique_ptr<PendingCapture> abandoned_;  // cancelled, not ended by libfprint
};

// What the pages learn about a reader that did not end a cancelled capture.
inline constexpr const char* kStuckReaderText = "the reader did not end a cancelled capture";

// The reason and text of a libfprint error.
ReaderFailure FailureFromError(const GError* error, int32_t fallbackReason);

}  // namespace halvard::fprint
