/*
 * Applies a page's result convention. Signed results succeed when non-negative, and failures show
 * the raw code in hex with its translation. Translated results pass through FormatSdkError and
 * succeed only on 1. Judge for an integer reads the module's failure text before it translates,
 * because FormatSdkError is itself a library call. Byte results succeed only on a value of 1.
 */
#include "sdk/result_rules.h"

#include <utility>

#include "platform/format.h"

namespace sdk {

namespace {
// The one success rule of each convention.
constexpr bool SignedSucceeds(int32_t result) { return result >= 0; }
constexpr bool TranslationSucceeds(int32_t translated) { return translated == 1; }
}  // namespace

std::string ResultRules::HexCode(int32_t code) const {
    return platform::Format("0x%08X(%d)", static_cast<uint32_t>(code), library_.FormatSdkError(code));
}

bool ResultRules::Succeeded(int32_t result) const {
    if (convention_ == ResultConvention::Signed) return SignedSucceeds(result);
    return TranslationSucceeds(library_.FormatSdkError(result));
}

Outcome ResultRules::Judge(int32_t result) const {
    Outcome o;
    o.failureText = FailureTextOf(library_, result);
    if (convention_ == ResultConvention::Signed) {
        o.ok = SignedSucceeds(result);
        if (!o.ok) {
            o.code = HexCode(result);
            o.reason = ReasonOf(result);
        }
        return o;
    }
    const int32_t translated = library_.FormatSdkError(result);
    o.ok = TranslationSucceeds(translated);
    o.reason = translated;
    if (!o.ok) o.code = std::to_string(translated);
    if (o.ok) o.failureText.clear();
    return o;
}

Outcome ResultRules::Judge(ByteResult result) const {
    Outcome o;
    o.ok = result.value == 1;
    if (o.ok) return o;
    o.failureText = std::move(result.failureText);
    if (convention_ == ResultConvention::Signed) {
        o.code = HexCode(result.lastError);
        o.reason = ReasonOf(result.lastError);
    } else {
        // A failed Translated byte shows the byte sign-extended: a value of 255 gives reason -1
        // and code "-1".
        o.reason = static_cast<int8_t>(result.value);
        o.code = std::to_string(o.reason);
    }
    return o;
}

}  // namespace sdk
