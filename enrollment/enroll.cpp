#include "enrollment/enroll.h"

#include <algorithm>
#include <mutex>
#include <optional>
#include <string>

#include "capture/loop_buttons.h"
#include "enrollment/template_file.h"
#include "pages/base_page.h"
#include "platform/format.h"
#include "resources/resource_ids.h"

namespace enrollment {

namespace {

using pages::CBasePage;

constexpr char kDefaultUserName[] = "AAA";
constexpr std::size_t kNameLimit = 10;
constexpr char kNameTooLong[] = "Your name is too long, the first 10 characters can be obtained. ";
constexpr char kBadNameCharacter[] = "ERROR !!!";

// How a page treats the user name: the KV560 and HT420 pages warn and keep
// what was typed (the record takes its first 10 characters); the Attunement
// page refuses a bad name and the record takes the edit's text.
struct UserNamePolicy {
    bool restoresLastAcceptedName;
    std::size_t recordNameChars;
};

UserNamePolicy PolicyOf(const CBasePage& page) {
    if (page.Traits().userNameRule == pages::UserNameRule::Refuse) return {true, kNameFieldSize - 1};
    return {false, kNameLimit};
}

bool IsAsciiLetterOrDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

struct FeatureSnapshot {
    pages::FeatureBytes bytes;
    int32_t length;
};

std::optional<FeatureSnapshot> TakeFeatures(CBasePage& page) {
    auto& store = page.State().store;
    std::lock_guard lock(store.mutex);
    if (!store.features) return std::nullopt;
    return FeatureSnapshot{*store.features, store.featureLength};
}

void StoreTemplateCopy(CBasePage& page, const pages::FeatureBytes& bytes) {
    auto& store = page.State().store;
    std::lock_guard lock(store.mutex);
    if (store.templateCopy) *store.templateCopy = bytes;
}

NameField NameForRecord(CBasePage& page) {
    const UserNamePolicy policy = PolicyOf(page);
    const std::string name =
        policy.restoresLastAcceptedName ? page.Wnd().GetDlgItemText(IDC_USERNAME) : page.State().userName;
    return FieldFromName(name, policy.recordNameChars);
}

void WarnAboutName(CBasePage& page, const std::string& name) {
    page.State().userName = name;
    if (name.size() > kNameLimit) page.MessageBox(kNameTooLong);
    for (char c : name)
        if (!IsAsciiLetterOrDigit(c)) page.MessageBox(kBadNameCharacter);
}

void AcceptOrRestoreName(CBasePage& page, const std::string& name) {
    const char* refusal = nullptr;
    if (name.size() > kNameLimit)
        refusal = kNameTooLong;
    else if (!std::all_of(name.begin(), name.end(), IsAsciiLetterOrDigit))
        refusal = kBadNameCharacter;
    if (refusal == nullptr) {
        page.State().lastAcceptedName = name;
        return;
    }
    page.MessageBox(refusal);
    // Setting the text raises a new change notification, which the restored name passes.
    const std::string restored = page.State().lastAcceptedName;
    page.Wnd().SetDlgItemText(IDC_USERNAME, restored);
}

}  // namespace

void OnEnroll(CBasePage& page) {
    const auto features = TakeFeatures(page);
    if (!features) {
        page.AppendLog("Enroll Error !!! The feature buffer is released.\r\n");
        return;
    }
    if (features->length > static_cast<int32_t>(pages::kFeatureSize)) {
        page.AppendLog("Minutiae is too large.\r\n");
        return;
    }
    // The template copy changes only once the record is in the file, so a
    // failed Enroll leaves the file, the template copy and the controls as they were.
    if (auto error = AppendRecord(NameForRecord(page), features->bytes)) {
        page.AppendLog(platform::Format("Enroll Error !!! %s\r\n", error->c_str()));
        return;
    }
    StoreTemplateCopy(page, features->bytes);
    page.Wnd().SetDlgItemText(IDC_USERNAME, kDefaultUserName);
    capture::SwitchButtons(page, capture::ButtonEvent::EnrollDone);
}

void OnUserNameChanged(CBasePage& page) {
    const std::string name = page.Wnd().GetDlgItemText(IDC_USERNAME);
    if (PolicyOf(page).restoresLastAcceptedName)
        AcceptOrRestoreName(page, name);
    else
        WarnAboutName(page, name);
}

}  // namespace enrollment
