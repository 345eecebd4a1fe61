// The three device pages. The KV560 page's table is the base; the HT420 and
// Attunement pages are derived from it by listing only what differs.
#include <array>

#include "resources/control_builders.h"
#include "resources/control_patch.h"
#include "resources/dialog_font.h"
#include "resources/dialog_table.h"
#include "resources/resource_ids.h"

namespace res::detail {
namespace {

using namespace build;

// Shared by all three pages: 349 x 438 dialog units, with x and y unused.
constexpr Rect kPageSize{0, 0, 349, 438};

// Each caption serves twice: as the group box's caption and as the group field of its members.
// ControlKey(kCaptureGroup) also finds the box by this text, so captions must stay unique among
// group boxes or the patch check fails.
constexpr std::string_view kCaptureGroup = "Get and Identify image";
constexpr std::string_view kNavigationGroup = "Navigation";
constexpr std::string_view kCheckDeviceGroup = "Check Device";
constexpr std::string_view kFingerGroup = "Finger";
constexpr std::string_view kPasswordGroup = "Password";
constexpr std::string_view kPbaGroup = "PBA";
constexpr std::string_view kOthersGroup = "Others";

// The LED combo's items; each template's items span views this array, so it must stay at namespace
// scope.
constexpr std::array<std::string_view, 3> kLedChoices{"Both", "4", "5"};

// The KV560 page. Labels precede the control they name; group boxes precede their members.
constexpr std::array kSharedControls{
    Edit(IDC_OUTPUT, {144, 7, 198, 184}, {}, kMultiline | kReadOnly | kVScroll),

    // PBA fields the engineer normally never sees; the image box is drawn over them.
    Label("UserID", {11, 7, 40, 8}, IDC_USERID, {}, kHidden),
    Edit(IDC_USERID, {57, 7, 32, 13}, {}, kDefaultEditStyle | kHidden),
    Label("Security Level", {7, 28, 50, 8}, IDC_SECURITY_LEVEL, {}, kHidden),
    Edit(IDC_SECURITY_LEVEL, {59, 26, 30, 13}, {}, kDefaultEditStyle | kHidden),
    Label("Eff-Finger", {9, 71, 46, 8}, IDC_EFF_FINGER, {}, kHidden),
    Edit(IDC_EFF_FINGER, {59, 68, 31, 13}, {}, kDefaultEditStyle | kHidden),
    Label("Password", {31, 97, 40, 8}, IDC_PASSWORD, {}, kHidden),
    Edit(IDC_PASSWORD, {11, 108, 80, 13}, {}, kDefaultEditStyle | kHidden),

    Label("User Name", {14, 192, 48, 8}, IDC_USERNAME),
    Edit(IDC_USERNAME, {13, 203, 50, 12}),
    Label("Steup_Value", {14, 216, 48, 8}, IDC_STEUP_VALUE),
    Edit(IDC_STEUP_VALUE, {13, 227, 50, 12}, {}, kDefaultEditStyle | kDigitsOnly),
    Label("FingerID", {17, 240, 40, 8}, IDC_FINGERID),
    Edit(IDC_FINGERID, {13, 250, 50, 13}),
    CheckBox(IDC_SAVE_IMAGE, "Save Image", {14, 269, 50, 10}),

    GroupBox(kCaptureGroup, {72, 193, 113, 78}),
    Button(IDC_GETIMAGE, "GetImage", {76, 203, 50, 20}, kCaptureGroup, kMultiline),
    Button(IDC_GETIMAGE3, "GetImage3", {130, 203, 50, 20}, kCaptureGroup, kMultiline),
    Button(IDC_IDENTIFY, "Identify", {76, 225, 50, 20}, kCaptureGroup),
    Button(IDC_ENROLL, "Enroll", {130, 225, 50, 20}, kCaptureGroup, kDisabled),
    Button(IDC_ABORT, "Abort", {75, 247, 50, 20}, kCaptureGroup),
    Button(IDC_DELETEFILE, "DeleteFile", {130, 247, 50, 20}, kCaptureGroup),

    GroupBox(kNavigationGroup, {189, 194, 90, 78}),
    Button(IDC_START_NAVIGATION, "Start Navigation", {194, 203, 80, 20}, kNavigationGroup),
    Button(IDC_START_TOUCH_NAVIGATION, "Start Touch Navigation", {194, 225, 80, 20}, kNavigationGroup),
    Button(IDC_TERMINATE_NAVIGATION, "Terminate Navigation", {194, 248, 80, 20}, kNavigationGroup),

    GroupBox(kCheckDeviceGroup, {282, 218, 60, 54}),
    Button(IDC_EXIST, "Exist", {287, 227, 50, 20}, kCheckDeviceGroup),
    Button(IDC_STARTQRV, "StartQRV", {287, 249, 50, 20}, kCheckDeviceGroup),

    Button(IDC_CLEAR, "Clear", {291, 200, 40, 15}),
    Button(IDCANCEL, "Exit", {313, 285, 29, 41}),

    GroupBox(kFingerGroup, {6, 282, 138, 144}),
    Button(IDC_STORE_FINGER, "Store_Finger", {12, 292, 50, 20}, kFingerGroup, kDisabled),
    Button(IDC_DEL_FINGER, "Del_Finger", {12, 314, 50, 20}, kFingerGroup),
    Button(IDC_GET_FINGER, "Get_Finger", {12, 336, 50, 20}, kFingerGroup),
    Button(IDC_UPDATE_FINGER, "UpdateFin", {12, 358, 50, 20}, kFingerGroup),
    Button(IDC_GET_FINGER_NUM, "GetFingerNum", {64, 292, 80, 20}, kFingerGroup),
    Button(IDC_GET_FINGER_TEMPLATE_NUM, "GetFingerTemplateNum", {64, 314, 80, 20}, kFingerGroup),
    Button(IDC_LOGON_TEST, "LogonTest", {64, 336, 80, 20}, kFingerGroup),
    Button(IDC_LOGON_FINGER, "Logon_Finger", {63, 358, 80, 20}, kFingerGroup),
    Button(IDC_EN_TEMPLATE, "En_Template", {12, 380, 50, 20}, kFingerGroup, kHidden),
    Button(IDC_DIS_TEMPLATE, "Dis_Template", {11, 402, 50, 20}, kFingerGroup, kHidden),
    Button(IDC_GET_DIS_TEMPLATE_NUM, "GetDis_TemplateNum", {66, 380, 77, 20}, kFingerGroup, kHidden),

    GroupBox(kPasswordGroup, {147, 282, 105, 77}),
    Button(IDC_STORE_PW, "StorePW", {149, 291, 50, 20}, kPasswordGroup),
    Button(IDC_UPDATE_PW, "UpdatePW", {149, 313, 50, 20}, kPasswordGroup),
    Button(IDC_DEL_PW, "DelPW", {149, 335, 50, 20}, kPasswordGroup),
    Button(IDC_GET_PW, "GetPW", {201, 291, 50, 20}, kPasswordGroup),
    Button(IDC_LIST_PW, "ListPW", {201, 313, 50, 20}, kPasswordGroup),
    Button(IDC_GET_PW_NUM, "GetPWNum", {201, 335, 50, 20}, kPasswordGroup),

    GroupBox(kPbaGroup, {144, 360, 111, 60}),
    Button(IDC_PBA_ENABLE, "PBA_Enable", {149, 370, 50, 20}, kPbaGroup),
    Button(IDC_PBA_DISABLE, "PBA_Disable", {150, 396, 50, 20}, kPbaGroup),
    Button(IDC_PBA_STATUS, "PBA_Status", {202, 370, 50, 20}, kPbaGroup),
    Button(IDC_FORMAT, "Format", {204, 396, 50, 20}, kPbaGroup),

    GroupBox(kOthersGroup, {258, 282, 54, 156}),
    Combo(IDC_LED_SELECT, {264, 294, 42, 30}, kLedChoices, kOthersGroup, "LED selection"),
    Button(IDC_LED_ON, "LED on", {264, 312, 42, 18}, kOthersGroup),
    Button(IDC_LED_OFF, "LED off", {264, 330, 42, 18}, kOthersGroup),
    Button(IDC_LED_BLINK, "LEDBlink", {264, 348, 42, 18}, kOthersGroup),
    Button(IDC_IS_LED_ENABLE, "IsLEDENable", {264, 366, 42, 18}, kOthersGroup),
    Label("Blink Period", {264, 384, 44, 8}, IDC_BLINK_PERIOD, kOthersGroup, kNone, IDC_BLINK_PERIOD_LABEL),
    Edit(IDC_BLINK_PERIOD, {264, 396, 42, 12}, kOthersGroup, kLeftAligned | kAutoHScroll),
    Label("Blink Time", {264, 408, 44, 8}, IDC_BLINK_TIME, kOthersGroup, kNone, IDC_BLINK_TIME_LABEL),
    Edit(IDC_BLINK_TIME, {264, 420, 42, 12}, kOthersGroup, kLeftAligned | kAutoHScroll),

    CheckBox(IDC_LED_ON_AFTER_BLINK, "LED On After Blink", {312, 335, 36, 37}, kMultiline),
};

// DeriveControls always takes an added-controls array; a zero-length one makes the HT420 table
// exactly as long as the shared one.
constexpr std::array<ControlTemplate, 0> kNothingAdded{};

// HT420: the PBA template switches are offered, there is no LED selection, and
// three buttons sit a unit apart from the KV560 page.
constexpr std::array kHt420Patches{
    Reveal(IDC_EN_TEMPLATE),
    Reveal(IDC_DIS_TEMPLATE),
    Move(IDC_DIS_TEMPLATE, {12, 402, 50, 20}),
    Reveal(IDC_GET_DIS_TEMPLATE_NUM),
    Disable(IDC_LED_SELECT),
    SetItems(IDC_LED_SELECT, {}),
    Move(IDC_FORMAT, {202, 396, 50, 20}),
    Move(IDC_PBA_DISABLE, {149, 396, 50, 20}),
};
// Compile-time check that each key matches exactly one shared control. Several patches on one
// control, such as Reveal then Move of IDC_DIS_TEMPLATE, pass and all apply. SetItems with an
// empty span still sets items, since the optional then holds a value, so the HT420 combo ends up
// disabled and with no items.
static_assert(EveryPatchMatchesOnce(kSharedControls, kHt420Patches));

// Attunement: its own ids for the same functions, a taller capture group with
// 50 x 18 buttons that makes room for Estimate and Learning, the buttons that
// only make sense while something runs disabled, and the PBA template switches visible.
constexpr std::array kAttunementPatches{
    Move(ControlKey(kCaptureGroup), {72, 193, 113, 89}),
    Renumber(IDC_GETIMAGE, IDC_L_GETIMAGE),
    Move(IDC_GETIMAGE, {76, 204, 50, 18}),
    Renumber(IDC_GETIMAGE3, IDC_L_GETIMAGE3),
    Move(IDC_GETIMAGE3, {130, 204, 50, 18}),
    Renumber(IDC_IDENTIFY, IDC_L_IDENTIFY),
    Move(IDC_IDENTIFY, {76, 222, 50, 18}),
    Renumber(IDC_ENROLL, IDC_L_ENROLL),
    Move(IDC_ENROLL, {130, 222, 50, 18}),
    Renumber(IDC_ABORT, IDC_L_ABORT),
    Move(IDC_ABORT, {75, 240, 50, 18}),
    Disable(IDC_ABORT),
    Renumber(IDC_DELETEFILE, IDC_L_DELETEFILE),
    Move(IDC_DELETEFILE, {130, 240, 50, 18}),
    Renumber(IDC_START_NAVIGATION, IDC_L_START_NAVIGATION),
    Renumber(IDC_START_TOUCH_NAVIGATION, IDC_L_START_TOUCH_NAVIGATION),
    Renumber(IDC_TERMINATE_NAVIGATION, IDC_L_TERMINATE_NAVIGATION),
    Disable(IDC_TERMINATE_NAVIGATION),
    Renumber(IDC_EXIST, IDC_L_EXIST),
    Renumber(IDC_STARTQRV, IDC_L_STARTQRV),
    Renumber(IDC_CLEAR, IDC_L_CLEAR),
    Reveal(IDC_EN_TEMPLATE),
    Reveal(IDC_DIS_TEMPLATE),
    Reveal(IDC_GET_DIS_TEMPLATE_NUM),
};
// Keys always name base-table ids: Move(IDC_GETIMAGE, ...) still finds its control after
// Renumber(IDC_GETIMAGE, IDC_L_GETIMAGE), because DeriveControls matches every patch against the
// unpatched control. A key of IDC_L_GETIMAGE would match nothing and fail this assertion.
static_assert(EveryPatchMatchesOnce(kSharedControls, kAttunementPatches));

// Appended after every shared control rather than beside the other capture buttons, yet they name
// kCaptureGroup. The patched box height of 89 (193 to 282) holds this third row, which ends at 258
// + 18 = 276. Both start disabled.
constexpr std::array kAttunementAdded{
    Button(IDC_ESTIMATE, "Estimate", {75, 258, 50, 18}, kCaptureGroup, kDisabled),
    Button(IDC_LEARNING, "Learning", {130, 258, 50, 18}, kCaptureGroup, kDisabled),
};

// Evaluated at compile time: the shared controls in their order, each with its matching patches
// applied in list order; nothing is appended.
constexpr auto kHt420Controls = DeriveControls(kSharedControls, kHt420Patches, kNothingAdded);
// Shared count plus 2 entries: the patched shared controls, then Estimate and Learning last.
// Find(IDC_GETIMAGE) on this page returns nullptr, since the renumbered buttons answer only to
// their IDC_L_ ids.
constexpr auto kAttunementControls = DeriveControls(kSharedControls, kAttunementPatches, kAttunementAdded);

// Only id, caption and control span differ between pages. The span views the namespace-scope
// arrays above, so those must not become temporaries.
constexpr DialogTemplate PageDialog(int id, std::string_view caption, std::span<const ControlTemplate> controls) {
    DialogTemplate d;
    d.id = id;
    d.caption = caption;
    d.size = kPageSize;
    d.fontName = kDialogFontName;
    d.fontPoints = kDialogFontPoints;
    d.controls = controls;
    return d;
}

// The KV560 page uses the shared table unchanged, so its ids are the base ids the patches key on.
constexpr DialogTemplate kKv560Page = PageDialog(IDD_KV560_PAGE, "KV560", kSharedControls);
// HT420 keeps the shared ids, so a lookup that works on the KV560 page finds the same control
// here; only visibility, state, position and the LED items differ.
constexpr DialogTemplate kHt420Page = PageDialog(IDD_HT420_PAGE, "HT420", kHt420Controls);
// Registered under IDD_KV560L_PAGE, the id LoadDialog maps to AttunementPageDialog.
constexpr DialogTemplate kAttunementPage = PageDialog(IDD_KV560L_PAGE, "KV560 Attunement", kAttunementControls);

}  // namespace

// Each returns a reference to a constexpr namespace-scope object, so callers of LoadDialog may
// keep it and its control spans for the whole program.
const DialogTemplate& Kv560PageDialog() { return kKv560Page; }
const DialogTemplate& Ht420PageDialog() { return kHt420Page; }
const DialogTemplate& AttunementPageDialog() { return kAttunementPage; }

}  // namespace res::detail
