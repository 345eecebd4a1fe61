#include "capture/capture_loop.h"

#include <pthread.h>

#include <cstdint>
#include <new>
#include <string>

#include "capture/capture_record.h"
#include "capture/capture_session.h"
#include "capture/loop_buttons.h"
#include "imaging/image_display.h"
#include "pages/base_page.h"
#include "platform/format.h"
#include "resources/resource_ids.h"

namespace capture {

namespace {

using pages::CBasePage;
using platform::Format;

// Steup_Value holds this while the engineer wants the captures to repeat.
constexpr unsigned kRepeatValue = 500;
constexpr char kDefaultUserName[] = "AAA";

// Saved images are numbered by the FingerID field, wrapping at 1000 names.
std::string ImageFileName(int32_t fileCounter) { return Format("%04d.bmp", fileCounter % 1000); }

// Saves the shown image under the counter's name, shows the counter in
// FingerID and moves it on. A file that cannot be written is reported and the
// counter moves on all the same, so the run keeps going with the next name.
// Returns the name when the file was written.
std::string SaveImage(CBasePage& page, int32_t& fileCounter) {
    std::string name = ImageFileName(fileCounter);
    if (auto error = imaging::SaveImageDisplay(name)) {
        page.AppendLog(Format("Save Image Error !!! %s: %s\r\n", name.c_str(), error->c_str()));
        name.clear();
    }
    page.Wnd().SetDlgItemInt(IDC_FINGERID, static_cast<unsigned>(fileCounter));
    fileCounter = static_cast<int32_t>(static_cast<uint32_t>(fileCounter) + 1u);
    return name;
}

void ReportFailedCapture(CBasePage& page, CaptureSession& session, const CaptureResult& result, int32_t iteration) {
    if (result.timedOut)
        page.AppendFailure(Format("over time, iter= %d\r\n", iteration), result.failureText);
    else
        page.AppendFailure(Format("GetImage Error !!! ErrorCode= %s, iter= %d\r\n", result.code.c_str(), iteration),
                           result.failureText);
    session.ShowFailure();
    RecordFailedCapture(page, false, iteration, result.timedOut ? "over time" : result.code, result.failureText);
}

void ReportCapture(CBasePage& page, CaptureSession& session, int32_t iteration, int32_t& fileCounter) {
    session.PublishFeatures();
    session.ShowImage();
    const int32_t frameRate = session.QueryFrameRate();
    // Swipe speed in cm/s: computed in double, kept as a float, which decides how the one decimal rounds.
    const float swipeSpeed = static_cast<float>(frameRate * 0.04);
    page.PostLog(Format("OK, %d frames/s, %2.1f cm/s,  iter= %d\r\n", frameRate, double(swipeSpeed), iteration));
    const int32_t verdict = session.QueryVerdict();
    if (auto text = VerdictText(verdict)) page.PostLog(std::string(*text));
    std::string saved;
    if (verdict == kNormalVerdict && page.Wnd().IsDlgButtonChecked(IDC_SAVE_IMAGE) == 1) saved = SaveImage(page, fileCounter);
    RecordCapture(page, session, {false, iteration, frameRate, swipeSpeed, verdict, std::move(saved)});
}

void CaptureUntilStopped(CBasePage& page, int32_t fileCounter) {
    CaptureSession session(page);
    session.PublishFeatureLength(0);
    session.RegisterCaptureBuffer();
    page.AppendLog(Format("Image Width = %d, Image Height = %d\r\n", session.HeaderWidth(), session.HeaderHeight()));
    for (uint32_t count = 0;; ++count) {
        const auto iteration = static_cast<int32_t>(count);
        const CaptureResult result = session.Capture();
        if (result.ok)
            ReportCapture(page, session, iteration, fileCounter);
        else
            ReportFailedCapture(page, session, result, iteration);
        if (!DrawsImageDirectly(page)) page.PostInvalidateAndUpdate();
        // Read only here, at the end of an iteration (without waiting for the
        // GUI thread); once the window is gone it reads 0.
        if (page.Wnd().GetDlgItemInt(IDC_STEUP_VALUE) != kRepeatValue) return;
    }
}

void RunCaptureLoop(CBasePage& page) {
    pthread_setname_np(pthread_self(), "capture loop");  // for a profiler's or debugger's thread list
    SwitchButtons(page, ButtonEvent::CaptureLoopStarted);
    page.Wnd().SetDlgItemText(IDC_USERNAME, kDefaultUserName);
    const auto fileCounter = static_cast<int32_t>(page.Wnd().GetDlgItemInt(IDC_FINGERID));
    imaging::ClearImageDisplay();
    try {
        CaptureUntilStopped(page, fileCounter);
    } catch (const std::bad_alloc&) {
        // The image size the library reported at set-up is more than memory holds.
        ReportNoMemoryForImages(page);
    }
    page.LoopWorker().Finish();  // a press once the buttons are back starts the next loop
    SwitchButtons(page, ButtonEvent::CaptureLoopEnded);
}

}  // namespace

void OnGetImage(CBasePage& page) {
    // The capture and enrollment loops share the page's worker slot: a press
    // while either runs starts nothing.
    page.LoopWorker().TryStart([&page] { RunCaptureLoop(page); });
}

void OnAbort(CBasePage& page) {
    page.Wnd().SetDlgItemInt(IDC_STEUP_VALUE, 0);
    page.Sdk().SensorAbort();
}

}  // namespace capture
