#include "enrollment/identify.h"

#include <array>
#include <cstring>
#include <optional>
#include <string>
#include <vector>
#include <variant>

#include "enrollment/attunement_functions.h"
#include "enrollment/template_file.h"
#include "pages/base_page.h"
#include "report/session_record.h"
#include "sdk/sensor_modes.h"
#include "platform/drawing.h"
#include "platform/format.h"
#include "resources/resource_ids.h"

namespace enrollment {

namespace {

using pages::CBasePage;
using pages::FeatureBytes;

// These three end in a space and a bare line feed, unlike the other lines.
constexpr char kEnrollFirst[] = "You have to enroll your finger first !!! \n";
constexpr char kMinutiaeTooLarge[] = "Minutiae is too large. \n";
constexpr char kIdentifyBeginFailed[] = "Identify1 Error !!! \n";
constexpr char kNoFeatures[] = "No features to identify: the page's buffers were released !!! \n";

constexpr char kFailedName[] = "Failed";

constexpr platform::Pen kMatchPen{platform::PenStyle::Dash, 10, 0xFF0000};  // blue in 0x00BBGGRR
constexpr platform::SolidBrush kMatchBrush{0xF5EEEE};
constexpr platform::Pen kNoMatchPen{platform::PenStyle::Dash, 10, 0x0000FF};  // red

struct Match {
    std::int32_t index = -1;
    std::int32_t score = 0;
    std::string name;
    std::vector<std::uint8_t> record;  // the name and template fields as read
};

struct ScanResult {
    std::optional<Match> match;
    std::optional<TemplateFileError> readError;
};

std::string OpenFailureLine(const TemplateFileError& error) {
    if (error.problem == FileProblem::Missing) return kEnrollFirst;
    // The engineer sees the usual line, and on the next line why the file could not be used.
    return std::string(kEnrollFirst) + error.text + "\r\n";
}

// Copies the last capture's features into the template copy and returns the
// probe, or the line that says why there is none.
std::variant<FeatureBytes, const char*> TakeProbe(CBasePage& page) {
    auto& store = page.State().store;
    std::lock_guard lock(store.mutex);
    if (!store.features || !store.templateCopy) return kNoFeatures;
    if (store.featureLength > static_cast<std::int32_t>(pages::kFeatureSize)) return kMinutiaeTooLarge;
    *store.templateCopy = *store.features;
    return *store.templateCopy;
}

// Keeps a score for the session record: every one counts, the first ones are listed.
void NoteScore(report::Identification& entry, std::int32_t score) {
    ++entry.recordsTried;
    if (entry.scores.size() < report::kScoresKept) entry.scores.push_back(score);
    if (!entry.bestScore || score > *entry.bestScore) entry.bestScore = score;
}

// The identification as the session record keeps it; failure is the line that
// says why no record (or not every record) was tried.
void KeepInSession(CBasePage& page, report::Identification entry, const std::optional<Match>& match,
                   std::string_view failure = {}) {
    const auto end = failure.find_last_not_of(" \r\n");
    entry.failure = std::string(failure.substr(0, end == std::string_view::npos ? 0 : end + 1));
    entry.matched = match.has_value();
    if (match) entry.matchedName = match->name;
    page.State().record.AddIdentification(std::move(entry));
}

// Tries the records in file order and stops at the first the library accepts.
ScanResult ScanRecords(CBasePage& page, TemplateFileReader& file, report::Identification& entry) {
    ScanResult result;
    while (auto record = file.Next()) {
        const std::int32_t matched = page.Sdk().MatchTemplate(record->templ.data());
        const std::int32_t score = sdk::MatchScore(page.Sdk());
        page.AppendLog(platform::Format("Score Value = %d\r\n", score));
        NoteScore(entry, score);
        if (page.Rules().Succeeded(matched)) {
            std::vector<std::uint8_t> bytes(record->name.begin(), record->name.end());
            bytes.insert(bytes.end(), record->templ.begin(), record->templ.end());
            result.match = Match{static_cast<std::int32_t>(record->index), score, NameFromField(record->name),
                                 std::move(bytes)};
            return result;
        }
    }
    result.readError = file.ReadError();
    return result;
}

// The circle for a match, the cross otherwise, and the name in User Name.
void ShowResult(CBasePage& page, const std::optional<Match>& match) {
    auto& wnd = page.Wnd();
    if (match) {
        wnd.Draw(platform::EllipseShape{72, 215, 152, 295, kMatchPen, kMatchBrush});
        wnd.SetDlgItemText(IDC_USERNAME, match->name);
    } else {
        wnd.Draw(platform::LineShape{80, 222, 140, 282, kNoMatchPen});
        wnd.Draw(platform::LineShape{140, 222, 80, 282, kNoMatchPen});
        wnd.SetDlgItemText(IDC_USERNAME, kFailedName);
    }
}

// What Estimate and Learning work on: the matched record and the probe.
void RecordIdentification(pages::AttunementState& state, const Match& match, const FeatureBytes& probe) {
    state.identifiedScore = match.score;
    state.identifiedIndex = match.index;
    if (!state.probeCopy) state.probeCopy = std::make_unique<FeatureBytes>();
    *state.probeCopy = probe;
    state.probeCopySize = static_cast<std::int32_t>(pages::kFeatureSize);
    state.identifiedRecord = match.record;
}

void FinishOnAttunementPage(CBasePage& page, const ScanResult& scan, const FeatureBytes& probe) {
    auto& state = page.State().attunement;
    if (scan.match) RecordIdentification(state, *scan.match, probe);
    page.Sdk().IdentifyEnd();
    ShowResult(page, scan.match);
    // Without the learning functions Estimate has nothing to call: it stays
    // disabled, and the log says why.
    if (AttunementFunctionsAvailable(state))
        page.UpdateControlStates(page.Ids().identify, 0, scan.match ? 1 : 0);
    else
        page.AppendLog(kAttunementUnavailable);
}

}  // namespace

void OnIdentify(CBasePage& page) {
    report::Identification entry;
    entry.time = report::Clock::now();
    TemplateFileReader file;
    if (file.OpenError()) {
        const std::string line = OpenFailureLine(*file.OpenError());
        page.AppendLog(line);
        KeepInSession(page, std::move(entry), std::nullopt, line);
        return;
    }
    const auto probe = TakeProbe(page);
    if (const auto* failure = std::get_if<const char*>(&probe)) {
        page.AppendLog(*failure);
        KeepInSession(page, std::move(entry), std::nullopt, *failure);
        return;
    }
    const auto& features = std::get<FeatureBytes>(probe);
    if (!page.Rules().Succeeded(page.Sdk().IdentifyBegin(features.data()))) {
        page.AppendLog(kIdentifyBeginFailed);
        KeepInSession(page, std::move(entry), std::nullopt, kIdentifyBeginFailed);
        return;
    }

    const ScanResult scan = ScanRecords(page, file, entry);
    file.Close();
    KeepInSession(page, std::move(entry), scan.match,
                         scan.readError ? std::string_view(scan.readError->text) : std::string_view());
    if (scan.readError) {
        // Not every record was tried: neither a name nor "Failed" would be true.
        page.Sdk().IdentifyEnd();
        page.AppendLog(scan.readError->text + " !!! \n");
    } else if (page.Traits().hasAttunement) {
        FinishOnAttunementPage(page, scan, features);
    } else {
        ShowResult(page, scan.match);
        page.Sdk().IdentifyEnd();
    }
}

}  // namespace enrollment
