/*
 * Shared steps of every PBA command. Check lets the page's rules judge a byte result and hands a
 * failure to ReportFailure, which writes prefix, code and CRLF together with the module's failure
 * text. TakeHeapBuffer turns a failed allocation into a log line instead of an exception.
 */
#include "pba/command_frame.h"

#include <new>
#include <string>

#include "platform/format.h"
#include "resources/resource_ids.h"

namespace pba {

std::uint8_t ReadFingerId(pages::CBasePage& page) {
    // The mask keeps the low byte, so a field reading 300 sends 44.
    return static_cast<std::uint8_t>(page.Wnd().GetDlgItemInt(IDC_FINGERID) & 0xFFu);
}

void ReportFailure(pages::CBasePage& page, const sdk::Outcome& outcome, const Failure& failure) {
    std::string line(failure.errorPrefix);
    line += outcome.code;
    line += "\r\n";
    page.AppendFailure(line, outcome.failureText);
    if (!failure.faultBox.empty()) page.MessageBox(failure.faultBox);
}

bool Check(pages::CBasePage& page, const sdk::ByteResult& result, const Failure& failure) {
    const sdk::Outcome outcome = page.Rules().Judge(result);
    if (outcome.ok) return true;
    ReportFailure(page, outcome, failure);
    return false;
}

std::optional<std::vector<std::uint8_t>> TakeHeapBuffer(pages::CBasePage& page, std::size_t size,
                                                       std::uint8_t fill) {
    try {
        return std::vector<std::uint8_t>(size, fill);
    } catch (const std::bad_alloc&) {
        page.AppendLine(platform::Format("PBA: no memory for a %zu-byte buffer, command not sent", size));
        return std::nullopt;
    }
}

}  // namespace pba
