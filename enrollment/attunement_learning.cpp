#include "enrollment/attunement_learning.h"

#include <algorithm>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "enrollment/attunement_functions.h"
#include "enrollment/template_file.h"
#include "pages/base_page.h"
#include "resources/resource_ids.h"

namespace enrollment {

namespace {

constexpr char kDatabaseDisappeared[] = "Fingerprint database is disappeared !!! \r\n";
constexpr char kIndexFailed[] = "Index to identified user fail! \r\n";
constexpr char kReadNameFailed[] = "Read User Name Fail! \r\n";
constexpr char kUpdateFailed[] = "Update feature to database fail! \r\n";
constexpr char kLearningFailed[] = "Learning fail !!! \r\n";
constexpr char kMinutiaeTooLarge[] = "Minutiae is too large. \n";
constexpr char kWriteBackIndexFailed[] = "Index to identified user for write back fail! \r\n";
constexpr char kRecordChanged[] = "Identified user has changed in the database, identify again !!! \r\n";

constexpr std::size_t kLearningWorkSize = 2048;

// The library's advice on whether the stored template should learn from the
// identified finger.
bool EstimateAdvisesLearning(pages::AttunementState& state) {
    std::int32_t aux = 0;
    std::int32_t advice = 0;
    const std::int32_t result =
        state.estimate(state.identifiedScore, state.estimateBuffer, &state.estimateState, &aux, &advice);
    return result >= 0 && advice != 0;
}

bool StillHoldsIdentifiedRecord(const pages::AttunementState& state, const NameField& name,
                                std::span<const std::uint8_t, kTemplateFieldSize> templ) {
    const auto& seen = state.identifiedRecord;
    return seen.size() == kRecordSize && std::equal(name.begin(), name.end(), seen.begin()) &&
           std::equal(templ.begin(), templ.end(), seen.begin() + kNameFieldSize);
}

std::string OpenFailureLine(const TemplateFileError& error) {
    if (error.problem == FileProblem::Missing) return kDatabaseDisappeared;
    // The engineer sees the usual line, and on the next line why the file could not be used.
    return std::string(kDatabaseDisappeared) + error.text + "\r\n";
}

// Why learning wrote nothing back: the log line, and the module's words when
// the library refused to learn.
struct LearningFailure {
    LearningFailure(const char* failureLine) : line(failureLine) {}
    LearningFailure(std::string failureLine, std::string text = {})
        : line(std::move(failureLine)), moduleText(std::move(text)) {}
    std::string line;
    std::string moduleText;
};

// Lets the library learn from the probe, then writes the probe copy as the
// library left it over the identified record's template field. Returns why it
// did not, if it did not.
std::optional<LearningFailure> LearnIdentifiedRecord(const sdk::SensorLibrary& library,
                                                     pages::AttunementState& state) {
    std::vector<std::uint8_t> work(kLearningWorkSize);  // the stored template, then the library's scratch
    TemplateRecordEditor file;
    if (file.OpenError()) return OpenFailureLine(*file.OpenError());
    // After Exit the probe copy is gone while the index may remain.
    if (!file.SeekRecord(state.identifiedIndex) || !state.probeCopy) return kIndexFailed;
    NameField name{};
    if (!file.ReadName(name)) return kReadNameFailed;
    if (!file.ReadTemplate(std::span(work).first<kTemplateFieldSize>())) return kUpdateFailed;
    // The file is shared by all pages: another page may have deleted it and
    // enrolled other fingers since Identify, so this index may now name
    // another user's record. Learning must not write a probe over it.
    if (!StillHoldsIdentifiedRecord(state, name, std::span(work).first<kTemplateFieldSize>())) return kRecordChanged;

    std::int32_t learnedLength = 0;
    if (const std::int32_t learned = state.learn(work.data(), state.probeCopy->data(), &learnedLength); learned < 0)
        return LearningFailure(kLearningFailed, sdk::FailureTextOf(library, learned));
    if (learnedLength > static_cast<std::int32_t>(kTemplateFieldSize)) return kMinutiaeTooLarge;

    if (!file.SeekBackToTemplate()) return kWriteBackIndexFailed;
    if (!file.WriteTemplate(*state.probeCopy) || !file.Close()) return kUpdateFailed;
    return std::nullopt;
}

}  // namespace

void OnEstimate(pages::CBasePage& page) {
    auto& state = page.State().attunement;
    bool advised = false;
    if (AttunementFunctionsAvailable(state))
        advised = EstimateAdvisesLearning(state);
    else
        page.AppendLog(kAttunementUnavailable);
    page.UpdateControlStates(IDC_ESTIMATE, 1, advised ? 1 : 0);
    if (!advised) state.ResetIdentification();
}

void OnLearning(pages::CBasePage& page) {
    auto& state = page.State().attunement;
    if (!AttunementFunctionsAvailable(state))
        page.AppendLog(kAttunementUnavailable);
    else if (const auto failure = LearnIdentifiedRecord(page.Sdk(), state))
        page.AppendFailure(failure->line, failure->moduleText);
    // Whatever happened, Identify and Estimate must run again first.
    page.UpdateControlStates(IDC_LEARNING, 1, 1);
    state.ResetIdentification();
}

}  // namespace enrollment
