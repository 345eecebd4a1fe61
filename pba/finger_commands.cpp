#include "pba/finger_commands.h"

#include <cstddef>
#include <mutex>
#include <optional>
#include <string>

#include "pba/command_frame.h"
#include "platform/format.h"
#include "resources/resource_ids.h"

namespace pba {

namespace {

constexpr std::size_t kRecordSize = 512;
constexpr std::size_t kRecordBytesShown = 16;
constexpr std::size_t kFingerListSize = 64;

// The page's template copy as it stands, taken under its lock so the library
// never reads it while it changes. None once Exit released it: the command
// then says so instead of sending anything.
std::optional<pages::FeatureBytes> TemplateCopyOf(pages::CBasePage& page) {
    {
        pages::FeatureStore& store = page.State().store;
        std::lock_guard lock(store.mutex);
        if (store.templateCopy) return *store.templateCopy;
    }
    page.AppendLine("PBA: no template copy (buffers released), command not sent");
    return std::nullopt;
}

}  // namespace

void OnStoreFinger(pages::CBasePage& page) {
    const auto templateCopy = TemplateCopyOf(page);
    if (!templateCopy) return;
    std::uint8_t storedId = 0;  // shown as 0 if the library fails without writing it
    const Failure failure{kDefaultErrorPrefix, {}};  // the fault box follows the second line
    if (!RunCall(page, failure, [&] { return page.Sdk().PbaStoreFinger(&storedId, 1, templateCopy->data()); })) {
        page.AppendLine(platform::Format("PBA:Error FingerID: %d", storedId));
        page.MessageBox("PBA Store Finger Fault");
        return;
    }
    page.AppendLine(platform::Format("Store Finger in ID : %d", storedId));
    // One store per enrollment: the next Enroll enables both again.
    page.Wnd().EnableWindow(IDC_STORE_FINGER, false);
    page.Wnd().EnableWindow(IDC_UPDATE_FINGER, false);
}

void OnUpdateFinger(pages::CBasePage& page) {
    const std::uint8_t fingerId = ReadFingerId(page);
    const auto templateCopy = TemplateCopyOf(page);
    if (!templateCopy) return;
    const Failure failure{kDefaultErrorPrefix, "PBA UpdateFinger Fault"};
    if (!RunCall(page, failure, [&] { return page.Sdk().PbaUpdateFinger(fingerId, 1, templateCopy->data()); }))
        return;
    page.AppendLine(platform::Format("UpdateFinger in ID : %d", fingerId));
    page.Wnd().EnableWindow(IDC_UPDATE_FINGER, false);
}

void OnGetFinger(pages::CBasePage& page) {
    const std::uint8_t fingerId = ReadFingerId(page);
    // Zero-filled, so bytes the library leaves alone show 0, not stray memory.
    auto record = TakeHeapBuffer(page, kRecordSize, 0x00);
    if (!record) return;
    std::uint8_t ignored = 0;
    const Failure failure{kDefaultErrorPrefix, "PBA Read Finger Fault"};
    if (!RunCall(page, failure, [&] { return page.Sdk().PbaReadFinger(fingerId, &ignored, record->data()); }))
        return;
    // The first 16 bytes on one line, appended whole so a running capture loop
    // cannot land in the middle of it.
    std::string line;
    for (std::size_t i = 0; i < kRecordBytesShown; ++i) line += platform::Format("%X  ", (*record)[i]);
    page.AppendLine(line);
    page.AppendLog("Read Specific Finger OK \r\n");
}

void OnGetFingerTemplateNum(pages::CBasePage& page) {
    // Preset to 0xFF: entries the library leaves alone show 255.
    auto list = TakeHeapBuffer(page, kFingerListSize, 0xFF);
    if (!list) return;
    if (!RunCall(page, Failure{}, [&] { return page.Sdk().PbaListFingers(list->data()); })) return;
    for (const std::uint8_t fingerId : *list) page.AppendLine(platform::Format(" Finger ID = %d", fingerId));
    page.AppendLog("\r\n");
}

}  // namespace pba
