#include "sdk/result_rules.h"

#include "platform/format.h"

namespace sdk {

std::string ResultRules::HexCode(int32_t code) const {
    return platform::Format("0x%08X(%d)", static_cast<uint32_t>(code), library_.FormatSdkError(code));
}

Outcome ResultRules::Judge(int32_t result) const {
    Outcome o;
    if (convention_ == ResultConvention::Signed) {
        o.ok = result >= 0;
        if (!o.ok) {
            o.code = HexCode(result);
            o.reason = ReasonOf(result);
        }
        return o;
    }
    const int32_t translated = library_.FormatSdkError(result);
    o.ok = translated == 1;
    o.reason = translated;
    if (!o.ok) o.code = std::to_string(translated);
    return o;
}

Outcome ResultRules::Judge(ByteResult result) const {
    Outcome o;
    o.ok = result.value == 1;
    if (o.ok) return o;
    if (convention_ == ResultConvention::Signed) {
        o.code = HexCode(result.lastError);
        o.reason = ReasonOf(result.lastError);
    } else {
        o.reason = static_cast<int8_t>(result.value);
        o.code = std::to_string(o.reason);
    }
    return o;
}

}  // namespace sdk
