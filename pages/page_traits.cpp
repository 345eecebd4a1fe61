/*
 * Holds one constant trait set per page kind in static storage, so the references that TraitsOf
 * returns stay valid for the whole process. The HT420 and KV560 pages share control ids. The two
 * KV560 pages share the model number and the navigation, QRV and LED behaviour. Only the
 * Attunement page uses its own ids, the control-state table, the attunement functions and the
 * refusing name rule.
 */
#include "pages/page_traits.h"

#include "resources/resource_ids.h"

namespace pages {

namespace {

// The ids are given by position, so their order must follow the field order of PageIds, from
// getImage first to clear last.
constexpr PageIds kSharedIds{IDC_GETIMAGE,         IDC_GETIMAGE3,          IDC_IDENTIFY,
                             IDC_ENROLL,           IDC_ABORT,              IDC_DELETEFILE,
                             IDC_START_NAVIGATION, IDC_START_TOUCH_NAVIGATION, IDC_TERMINATE_NAVIGATION,
                             IDC_EXIST,            IDC_STARTQRV,           IDC_CLEAR};

// The Attunement page's own controls, in the same positional order.
constexpr PageIds kAttunementIds{IDC_L_GETIMAGE,         IDC_L_GETIMAGE3,              IDC_L_IDENTIFY,
                                 IDC_L_ENROLL,           IDC_L_ABORT,                  IDC_L_DELETEFILE,
                                 IDC_L_START_NAVIGATION, IDC_L_START_TOUCH_NAVIGATION, IDC_L_TERMINATE_NAVIGATION,
                                 IDC_L_EXIST,            IDC_L_STARTQRV,               IDC_L_CLEAR};

// The KV560 pages judge every navigation result by its sign and show the
// code; the HT420 page names the failure only.
constexpr NavigationTraits kSignedNavigation{"Start Navigation Fail !!!", "Start Navigation Fail !!!",
                                             "Terminate Navigation Fail !!!", true, false};
// HT420 failure lines show no code, and its plain start counts as a success only on a raw result
// of 1, which is not judged. The KV560 set has both flags the other way round.
constexpr NavigationTraits kHt420Navigation{"Start Navigation Fail", "Navigation Fail", "Terminate Navigation Fail",
                                            false, true};

// The KV560 pages re-open the chosen device and box an open failure; the
// HT420 page only lists the device count.
constexpr QrvTraits kKv560Qrv{"Total device count = %d\r\n", true, true};
// The HT420 page words the count line its own way and neither reopens the Steup_Value device nor
// boxes an open failure.
constexpr QrvTraits kHt420Qrv{"total device no.= %d\r\n", false, false};

// The designated initializers must follow the declaration order of PageTraits; a field left out
// would be value-initialized to zero or false.
constexpr PageTraits kHt420{.kind = PageKind::HT420,
                            .dialogId = IDD_HT420_PAGE,
                            .tabCaption = "HT420",
                            .modelNumber = 801,
                            .convention = sdk::ResultConvention::Translated,
                            .ids = kSharedIds,
                            .usesControlStateTable = false,
                            .hasAttunement = false,
                            .sensorName = "QRV-HT420U",
                            .drawsImageDirectly = false,
                            .userNameRule = UserNameRule::WarnAndKeep,
                            .navigation = kHt420Navigation,
                            .qrv = kHt420Qrv,
                            .led = {.blinksInSoftware = true, .hasSelection = false}};

constexpr PageTraits kKv560{.kind = PageKind::KV560,
                            .dialogId = IDD_KV560_PAGE,
                            .tabCaption = "KV560",
                            .modelNumber = 603,
                            .convention = sdk::ResultConvention::Signed,
                            .ids = kSharedIds,
                            .usesControlStateTable = false,
                            .hasAttunement = false,
                            .sensorName = "KV560",
                            .drawsImageDirectly = true,
                            .userNameRule = UserNameRule::WarnAndKeep,
                            .navigation = kSignedNavigation,
                            .qrv = kKv560Qrv,
                            .led = {.blinksInSoftware = false, .hasSelection = true}};

// Differs from KV560 in dialog, caption, ids, control-state table, attunement and the Refuse name
// rule; model 603 and the navigation, QRV and LED behaviour stay the same.
constexpr PageTraits kAttunement{.kind = PageKind::Attunement,
                                 .dialogId = IDD_KV560L_PAGE,
                                 .tabCaption = "KV560 Attunement",
                                 .modelNumber = 603,
                                 .convention = sdk::ResultConvention::Signed,
                                 .ids = kAttunementIds,
                                 .usesControlStateTable = true,
                                 .hasAttunement = true,
                                 .sensorName = "KV560",
                                 .drawsImageDirectly = true,
                                 .userNameRule = UserNameRule::Refuse,
                                 .navigation = kSignedNavigation,
                                 .qrv = kKv560Qrv,
                                 .led = {.blinksInSoftware = false, .hasSelection = true}};

}  // namespace

const PageTraits& TraitsOf(PageKind kind) {
    switch (kind) {
        case PageKind::HT420: return kHt420;
        case PageKind::KV560: return kKv560;
        // Attunement leaves the switch, and so does any value outside the enum, so both get the
        // Attunement traits.
        case PageKind::Attunement: break;
    }
    return kAttunement;
}

}  // namespace pages
