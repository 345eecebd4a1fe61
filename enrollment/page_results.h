// How Identify and Learning judge library results on a page.
#pragma once

#include <cstdint>

#include "pages/base_page.h"

namespace enrollment {

// True when the page's convention accepts the result: 0 or more on the KV560
// and Attunement pages, a translated value of exactly 1 on the HT420 page.
// Unlike ResultRules::Judge it renders no failure code, so a record that does
// not match costs no extra translation call.
inline bool Accepted(const pages::CBasePage& page, std::int32_t result) {
    if (page.Rules().Convention() == sdk::ResultConvention::Signed) return result >= 0;
    return page.Sdk().FormatSdkError(result) == 1;
}

}  // namespace enrollment
