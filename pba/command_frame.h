// The frame every PBA store command follows: read the finger id, make one
// byte-result library call, judge it by the page's result convention, and on
// failure write the error line and, for some commands, show a fault box.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "pages/base_page.h"
#include "sdk/result_rules.h"

namespace pba {

// The part of an error line in front of the failure code. The code follows as
// "0x%08X(%d)" (last-error value and its translation) or, on the HT420 page,
// as the signed result byte: one prefix serves both conventions.
inline constexpr std::string_view kDefaultErrorPrefix = "PBA:Error Code:  ";

struct Failure {
    std::string_view errorPrefix = kDefaultErrorPrefix;
    std::string_view faultBox = {};  // empty: the command shows no box
};

// The finger id (also the password and template id): the low 8 bits of the
// FingerID field read as an unsigned number; no range check, the sensor
// refuses what it does not hold.
std::uint8_t ReadFingerId(pages::CBasePage& page);

// Appends the error line of a failed call and shows the fault box if the
// command has one.
void ReportFailure(pages::CBasePage& page, const sdk::Outcome& outcome, const Failure& failure);

// Judges a byte result. On failure appends the error line and shows the fault
// box if the command has one. Returns true on success.
bool Check(pages::CBasePage& page, const sdk::ByteResult& result, const Failure& failure);

// Makes one byte-result call (picking up the last-error value right after it)
// and checks it.
template <typename Call> bool RunCall(pages::CBasePage& page, const Failure& failure, Call&& call) {
    return Check(page, sdk::CallByte(page.Sdk(), std::forward<Call>(call)), failure);
}

// A heap buffer owned by the running command, every byte set to fill. Empty
// when the heap cannot supply it; the command then reports that and makes no
// call, so no failure escapes the handler.
std::optional<std::vector<std::uint8_t>> TakeHeapBuffer(pages::CBasePage& page, std::size_t size,
                                                       std::uint8_t fill);

}  // namespace pba
