#include "pages/page_traits.h"

#include "resources/resource_ids.h"

namespace pages {

namespace {

constexpr PageIds kSharedIds{IDC_GETIMAGE,         IDC_GETIMAGE3,          IDC_IDENTIFY,
                             IDC_ENROLL,           IDC_ABORT,              IDC_DELETEFILE,
                             IDC_START_NAVIGATION, IDC_START_TOUCH_NAVIGATION, IDC_TERMINATE_NAVIGATION,
                             IDC_EXIST,            IDC_STARTQRV,           IDC_CLEAR};

constexpr PageIds kAttunementIds{IDC_L_GETIMAGE,         IDC_L_GETIMAGE3,              IDC_L_IDENTIFY,
                                 IDC_L_ENROLL,           IDC_L_ABORT,                  IDC_L_DELETEFILE,
                                 IDC_L_START_NAVIGATION, IDC_L_START_TOUCH_NAVIGATION, IDC_L_TERMINATE_NAVIGATION,
                                 IDC_L_EXIST,            IDC_L_STARTQRV,               IDC_L_CLEAR};

constexpr PageTraits kHt420{PageKind::HT420, IDD_HT420_PAGE, "HT420", 801, sdk::ResultConvention::Translated,
                            kSharedIds, false, false, "QRV-HT420U"};
constexpr PageTraits kKv560{PageKind::KV560, IDD_KV560_PAGE, "KV560", 603, sdk::ResultConvention::Signed,
                            kSharedIds, false, false, "KV560"};
constexpr PageTraits kAttunement{PageKind::Attunement, IDD_KV560L_PAGE, "KV560 Attunement", 603,
                                 sdk::ResultConvention::Signed, kAttunementIds, true, true, "KV560"};

}  // namespace

const PageTraits& TraitsOf(PageKind kind) {
    switch (kind) {
        case PageKind::HT420: return kHt420;
        case PageKind::KV560: return kKv560;
        case PageKind::Attunement: break;
    }
    return kAttunement;
}

}  // namespace pages
