#include "pba/store_state_commands.h"

#include <cstdint>
#include <string_view>

#include "pba/command_frame.h"

namespace pba {

namespace {

// The reason number of the KV560 pages' last-error value that means the store
// is switched off rather than broken.
constexpr std::int32_t kReasonPbaDisabled = HSR_PbaDisabled;

std::string_view SolutionLine(std::int32_t solutionType) {
    switch (solutionType) {
        case 1: return "PBA solution: flash type \r\n";
        case 2: return "PBA solution: BIOS type \r\n";
        case 4: return "PBA solution: Simple BIOS type \r\n";
        default: return {};  // no other type has a text
    }
}

// A failed status call that only says "switched off": on the KV560 pages the
// reason in the last-error value, on the HT420 page the result byte 0.
bool MeansDisabled(const pages::CBasePage& page, const sdk::Outcome& outcome) {
    if (page.Rules().Convention() == sdk::ResultConvention::Signed) return outcome.reason == kReasonPbaDisabled;
    return outcome.reason == 0;
}

}  // namespace

void OnPbaStatus(pages::CBasePage& page) {
    std::int32_t solutionType = 0;  // stays 0 (no text) if the library does not write it
    page.Sdk().PbaGetSolutionType(&solutionType);  // its own result tells nothing
    if (const std::string_view line = SolutionLine(solutionType); !line.empty()) page.AppendLog(line);

    const sdk::ByteResult status = sdk::CallByte(page.Sdk(), [&] { return page.Sdk().PbaGetStatus(); });
    const sdk::Outcome outcome = page.Rules().Judge(status);
    if (outcome.ok) {
        page.AppendLog("PBA is Enable \r\n");
    } else if (MeansDisabled(page, outcome)) {
        page.AppendLog("PBA is Disable \r\n");
    } else {
        ReportFailure(page, outcome, Failure{kDefaultErrorPrefix, "PBA Get PBA Status Fault"});
    }
}

void OnLogonTest(pages::CBasePage& page) {
    const std::int32_t result = page.Sdk().PbaLogonTest(0);
    // The HT420 page does not judge this call; the KV560 pages judge its sign.
    if (page.Rules().Convention() == sdk::ResultConvention::Signed && result < 0) {
        const std::string failureText = sdk::FailureTextOf(page.Sdk(), result);  // before the translation
        page.AppendFailure("PBA Test1: Logon Test Issue Fail: " + page.Rules().HexCode(result) + "\r\n", failureText);
        return;
    }
    page.AppendLog("PBA Test1: Logon Test Issue Finish \r\n");
}

}  // namespace pba
