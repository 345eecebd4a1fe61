// The device pages' controls: a sample of each page checked against the
// control tables, and the HT420 and Attunement pages checked to differ from
// the KV560 page in nothing but their listed differences.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "resources/dialog_template.h"
#include "resources/resource_ids.h"

namespace {

using res::ControlKind;

// Only these three bits are compared exactly; other style bits are checked through styleNeeded.
constexpr std::uint32_t kStateFlags = res::kHidden | res::kDisabled | res::kChecked;

// One control as the tables give it: it is found by dialog and id, and each field is compared with
// the loaded control.
struct ExpectedControl {
    int dialog;
    int id;
    ControlKind kind;
    std::string_view caption;
    res::Rect position;
    // Compared after masking with kStateFlags, so a flag that should not be set fails the test
    // too.
    std::uint32_t state;        // hidden / disabled / checked, compared exactly
    // Must be set, while other bits may be set as well, which lets a row check only the style that
    // matters.
    std::uint32_t styleNeeded;  // further style flags that must be set
    // The caption of the group box the control belongs to; empty means no group.
    std::string_view group;
};

// The capture group box's caption, also used as the group name of the controls inside it.
constexpr std::string_view kCapture = "Get and Identify image";

// A sample for each page; the rows show, for example, Enroll starting disabled and Dis_Template
// hidden on the KV560 page but neither on HT420.
const ExpectedControl kExpected[] = {
    // KV560
    {IDD_KV560_PAGE, IDC_OUTPUT, ControlKind::Edit, "", {144, 7, 198, 184}, 0,
     res::kMultiline | res::kReadOnly | res::kVScroll, ""},
    {IDD_KV560_PAGE, IDC_STEUP_VALUE, ControlKind::Edit, "", {13, 227, 50, 12}, 0,
     res::kDigitsOnly | res::kCentered | res::kAutoHScroll, ""},
    {IDD_KV560_PAGE, IDC_GETIMAGE, ControlKind::PushButton, "GetImage", {76, 203, 50, 20}, 0, res::kMultiline,
     kCapture},
    {IDD_KV560_PAGE, IDC_ENROLL, ControlKind::PushButton, "Enroll", {130, 225, 50, 20}, res::kDisabled, 0,
     kCapture},
    {IDD_KV560_PAGE, IDC_SAVE_IMAGE, ControlKind::CheckBox, "Save Image", {14, 269, 50, 10}, 0, 0, ""},
    {IDD_KV560_PAGE, IDCANCEL, ControlKind::PushButton, "Exit", {313, 285, 29, 41}, 0, 0, ""},
    {IDD_KV560_PAGE, IDC_STORE_FINGER, ControlKind::PushButton, "Store_Finger", {12, 292, 50, 20}, res::kDisabled,
     0, "Finger"},
    {IDD_KV560_PAGE, IDC_DIS_TEMPLATE, ControlKind::PushButton, "Dis_Template", {11, 402, 50, 20}, res::kHidden, 0,
     "Finger"},
    {IDD_KV560_PAGE, IDC_PBA_DISABLE, ControlKind::PushButton, "PBA_Disable", {150, 396, 50, 20}, 0, 0, "PBA"},
    {IDD_KV560_PAGE, IDC_FORMAT, ControlKind::PushButton, "Format", {204, 396, 50, 20}, 0, 0, "PBA"},
    {IDD_KV560_PAGE, IDC_LED_SELECT, ControlKind::ComboBox, "", {264, 294, 42, 30}, 0, 0, "Others"},
    {IDD_KV560_PAGE, IDC_BLINK_TIME, ControlKind::Edit, "", {264, 420, 42, 12}, 0, res::kLeftAligned, "Others"},
    {IDD_KV560_PAGE, IDC_BLINK_PERIOD_LABEL, ControlKind::Label, "Blink Period", {264, 384, 44, 8}, 0, 0, "Others"},
    {IDD_KV560_PAGE, IDC_LED_ON_AFTER_BLINK, ControlKind::CheckBox, "LED On After Blink", {312, 335, 36, 37}, 0,
     res::kMultiline, ""},
    {IDD_KV560_PAGE, IDC_PASSWORD, ControlKind::Edit, "", {11, 108, 80, 13}, res::kHidden, 0, ""},
    // HT420
    {IDD_HT420_PAGE, IDC_GETIMAGE, ControlKind::PushButton, "GetImage", {76, 203, 50, 20}, 0, res::kMultiline,
     kCapture},
    {IDD_HT420_PAGE, IDC_EN_TEMPLATE, ControlKind::PushButton, "En_Template", {12, 380, 50, 20}, 0, 0, "Finger"},
    {IDD_HT420_PAGE, IDC_DIS_TEMPLATE, ControlKind::PushButton, "Dis_Template", {12, 402, 50, 20}, 0, 0, "Finger"},
    {IDD_HT420_PAGE, IDC_GET_DIS_TEMPLATE_NUM, ControlKind::PushButton, "GetDis_TemplateNum", {66, 380, 77, 20}, 0,
     0, "Finger"},
    {IDD_HT420_PAGE, IDC_FORMAT, ControlKind::PushButton, "Format", {202, 396, 50, 20}, 0, 0, "PBA"},
    {IDD_HT420_PAGE, IDC_PBA_DISABLE, ControlKind::PushButton, "PBA_Disable", {149, 396, 50, 20}, 0, 0, "PBA"},
    {IDD_HT420_PAGE, IDC_LED_SELECT, ControlKind::ComboBox, "", {264, 294, 42, 30}, res::kDisabled, 0, "Others"},
    // Attunement
    {IDD_KV560L_PAGE, IDC_L_GETIMAGE, ControlKind::PushButton, "GetImage", {76, 204, 50, 18}, 0, res::kMultiline,
     kCapture},
    {IDD_KV560L_PAGE, IDC_L_GETIMAGE3, ControlKind::PushButton, "GetImage3", {130, 204, 50, 18}, 0,
     res::kMultiline, kCapture},
    {IDD_KV560L_PAGE, IDC_L_ENROLL, ControlKind::PushButton, "Enroll", {130, 222, 50, 18}, res::kDisabled, 0,
     kCapture},
    {IDD_KV560L_PAGE, IDC_L_ABORT, ControlKind::PushButton, "Abort", {75, 240, 50, 18}, res::kDisabled, 0,
     kCapture},
    {IDD_KV560L_PAGE, IDC_ESTIMATE, ControlKind::PushButton, "Estimate", {75, 258, 50, 18}, res::kDisabled, 0,
     kCapture},
    {IDD_KV560L_PAGE, IDC_LEARNING, ControlKind::PushButton, "Learning", {130, 258, 50, 18}, res::kDisabled, 0,
     kCapture},
    {IDD_KV560L_PAGE, IDC_L_TERMINATE_NAVIGATION, ControlKind::PushButton, "Terminate Navigation",
     {194, 248, 80, 20}, res::kDisabled, 0, "Navigation"},
    {IDD_KV560L_PAGE, IDC_L_START_NAVIGATION, ControlKind::PushButton, "Start Navigation", {194, 203, 80, 20}, 0, 0,
     "Navigation"},
    {IDD_KV560L_PAGE, IDC_L_STARTQRV, ControlKind::PushButton, "StartQRV", {287, 249, 50, 20}, 0, 0,
     "Check Device"},
    {IDD_KV560L_PAGE, IDC_L_CLEAR, ControlKind::PushButton, "Clear", {291, 200, 40, 15}, 0, 0, ""},
    {IDD_KV560L_PAGE, IDC_GET_DIS_TEMPLATE_NUM, ControlKind::PushButton, "GetDis_TemplateNum", {66, 380, 77, 20},
     0, 0, "Finger"},
};

// Exact comparison of all four values; there is no tolerance.
bool SameRect(res::Rect a, res::Rect b) {
    return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}

std::string Describe(const ExpectedControl& e) {
    return "dialog " + std::to_string(e.dialog) + " control " + std::to_string(e.id);
}

// A missing id stops the check of that row with ASSERT, since the remaining checks would read
// through a null pointer.
TEST(PageControls, MatchTheControlTables) {
    for (const auto& e : kExpected) {
        SCOPED_TRACE(Describe(e));
        const auto* c = res::LoadDialog(e.dialog).Find(e.id);
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c->kind, e.kind);
        EXPECT_EQ(c->caption, e.caption);
        EXPECT_TRUE(SameRect(c->position, e.position))
            << c->position.x << "," << c->position.y << "," << c->position.width << "," << c->position.height;
        EXPECT_EQ(c->style & kStateFlags, e.state);
        EXPECT_EQ(c->style & e.styleNeeded, e.styleNeeded);
        EXPECT_EQ(c->group, e.group);
    }
}

// The three device pages share one size and font, so they can swap in the same place.
TEST(PageControls, PagesCarryTheirCaptionsAndSize) {
    const std::pair<int, std::string_view> pages[] = {
        {IDD_HT420_PAGE, "HT420"}, {IDD_KV560_PAGE, "KV560"}, {IDD_KV560L_PAGE, "KV560 Attunement"}};
    for (auto [id, caption] : pages) {
        const auto& d = res::LoadDialog(id);
        EXPECT_EQ(d.id, id);
        EXPECT_EQ(d.caption, caption);
        EXPECT_EQ(d.size.width, 349);
        EXPECT_EQ(d.size.height, 438);
        EXPECT_EQ(d.fontName, "MS Shell Dlg");
        EXPECT_EQ(d.fontPoints, 8);
    }
}

// Copies the item texts into strings, so they can be compared with an expected list and printed on
// failure.
std::vector<std::string> Items(const res::ControlTemplate& c) { return {c.items.begin(), c.items.end()}; }

TEST(PageControls, LedChoiceItemsExceptOnHt420) {
    const std::vector<std::string> choices{"Both", "4", "5"};
    EXPECT_EQ(Items(*res::LoadDialog(IDD_KV560_PAGE).Find(IDC_LED_SELECT)), choices);
    EXPECT_EQ(Items(*res::LoadDialog(IDD_KV560L_PAGE).Find(IDC_LED_SELECT)), choices);
    // The HT420 LED combo box has no choices; the table also lists it as disabled.
    EXPECT_TRUE(res::LoadDialog(IDD_HT420_PAGE).Find(IDC_LED_SELECT)->items.empty());
}

TEST(PageControls, GroupBoxesAtTheirPositions) {
    struct Box {
        int dialog;
        std::string_view caption;
        res::Rect at;
    };
    const Box boxes[] = {
        {IDD_KV560_PAGE, kCapture, {72, 193, 113, 78}},    {IDD_KV560_PAGE, "Navigation", {189, 194, 90, 78}},
        {IDD_KV560_PAGE, "Check Device", {282, 218, 60, 54}}, {IDD_KV560_PAGE, "Finger", {6, 282, 138, 144}},
        {IDD_KV560_PAGE, "Password", {147, 282, 105, 77}},  {IDD_KV560_PAGE, "PBA", {144, 360, 111, 60}},
        {IDD_KV560_PAGE, "Others", {258, 282, 54, 156}},    {IDD_HT420_PAGE, kCapture, {72, 193, 113, 78}},
        {IDD_KV560L_PAGE, kCapture, {72, 193, 113, 89}},
    };
    for (const auto& b : boxes) {
        SCOPED_TRACE(std::string(b.caption) + " on " + std::to_string(b.dialog));
        const auto controls = res::LoadDialog(b.dialog).controls;
        // Counting rather than finding means a duplicate box at the same place also fails.
        const auto found = std::count_if(controls.begin(), controls.end(), [&](const auto& c) {
            return c.kind == ControlKind::GroupBox && c.caption == b.caption && SameRect(c.position, b.at);
        });
        EXPECT_EQ(found, 1);
    }
}

// Every edit but the log is named by exactly one label, which is hidden exactly when the edit is.
TEST(PageControls, EveryInputEditHasOneLabel) {
    for (int dialog : {IDD_HT420_PAGE, IDD_KV560_PAGE, IDD_KV560L_PAGE}) {
        const auto& d = res::LoadDialog(dialog);
        for (const auto& edit : d.controls) {
            // IDC_OUTPUT is the output edit and is the one edit that needs no label.
            if (edit.kind != ControlKind::Edit || edit.id == IDC_OUTPUT) continue;
            SCOPED_TRACE("dialog " + std::to_string(dialog) + " edit " + std::to_string(edit.id));
            std::vector<const res::ControlTemplate*> labels;
            for (const auto& c : d.controls)
                if (c.kind == ControlKind::Label && c.labelFor == edit.id) labels.push_back(&c);
            ASSERT_EQ(labels.size(), 1u);
            // Only the hidden bit is compared, so a label is shown or hidden together with its
            // edit.
            EXPECT_EQ(labels[0]->style & res::kHidden, edit.style & res::kHidden);
        }
    }
}

// Beyond the listed differences the HT420 and Attunement pages are the KV560 page.
struct PageDifferences {
    // The differences from the KV560 page for one other page; a control not listed must match the
    // KV560 control in every field.
    int dialog;
    // A renamed control must be found under its new id, and not also under its KV560 id.
    std::map<int, int> renamed;  // KV560 id -> id on this page
    // Listed by KV560 id even when the control is renamed; these controls still need the same
    // kind, caption and group, but their position and style may differ.
    std::vector<int> changed;    // KV560 ids whose position or state differs
    // Ids only this page has; they are checked to be present, not compared with anything.
    std::vector<int> added;
};

// HT420 renames nothing and moves or restyles six controls; the Attunement page renames twelve
// ids, changes ten controls, and adds Estimate and Learning.
const PageDifferences kDifferences[] = {
    {IDD_HT420_PAGE,
     {},
     {IDC_EN_TEMPLATE, IDC_DIS_TEMPLATE, IDC_GET_DIS_TEMPLATE_NUM, IDC_LED_SELECT, IDC_FORMAT, IDC_PBA_DISABLE},
     {}},
    {IDD_KV560L_PAGE,
     {{IDC_GETIMAGE, IDC_L_GETIMAGE},
      {IDC_GETIMAGE3, IDC_L_GETIMAGE3},
      {IDC_IDENTIFY, IDC_L_IDENTIFY},
      {IDC_ENROLL, IDC_L_ENROLL},
      {IDC_ABORT, IDC_L_ABORT},
      {IDC_DELETEFILE, IDC_L_DELETEFILE},
      {IDC_START_NAVIGATION, IDC_L_START_NAVIGATION},
      {IDC_START_TOUCH_NAVIGATION, IDC_L_START_TOUCH_NAVIGATION},
      {IDC_TERMINATE_NAVIGATION, IDC_L_TERMINATE_NAVIGATION},
      {IDC_EXIST, IDC_L_EXIST},
      {IDC_STARTQRV, IDC_L_STARTQRV},
      {IDC_CLEAR, IDC_L_CLEAR}},
     {IDC_GETIMAGE, IDC_GETIMAGE3, IDC_IDENTIFY, IDC_ENROLL, IDC_ABORT, IDC_DELETEFILE, IDC_TERMINATE_NAVIGATION,
      IDC_EN_TEMPLATE, IDC_DIS_TEMPLATE, IDC_GET_DIS_TEMPLATE_NUM},
     {IDC_ESTIMATE, IDC_LEARNING}},
};

// Each control of the KV560 page is looked up on the other page by its id, or its new id if
// renamed; kind, caption and group must match, and position and style must also match unless the
// control is listed as changed.
TEST(PageControls, OtherPagesDifferOnlyWhereListed) {
    const auto& base = res::LoadDialog(IDD_KV560_PAGE);
    for (const auto& diff : kDifferences) {
        const auto& page = res::LoadDialog(diff.dialog);
        SCOPED_TRACE("dialog " + std::to_string(diff.dialog));
        // The count leaves no room for extra controls: the page has the KV560 controls plus
        // exactly the added ones.
        EXPECT_EQ(page.controls.size(), base.controls.size() + diff.added.size());
        for (const auto& c : base.controls) {
            // Controls with a negative id cannot be looked up, so they are only covered by the
            // count.
            if (c.id < 0) continue;
            const auto renamed = diff.renamed.find(c.id);
            const int id = renamed == diff.renamed.end() ? c.id : renamed->second;
            SCOPED_TRACE("control " + std::to_string(id));
            const auto* other = page.Find(id);
            ASSERT_NE(other, nullptr);
            if (renamed != diff.renamed.end()) EXPECT_EQ(page.Find(c.id), nullptr) << "KV560 id kept as well";
            EXPECT_EQ(other->kind, c.kind);
            EXPECT_EQ(other->caption, c.caption);
            EXPECT_EQ(other->group, c.group);
            // The changed list is searched by the KV560 id, so a renamed control is listed under
            // its old id.
            if (std::find(diff.changed.begin(), diff.changed.end(), c.id) != diff.changed.end()) continue;
            EXPECT_TRUE(SameRect(other->position, c.position));
            EXPECT_EQ(other->style, c.style);
        }
        // Each added control must exist; it is not compared with anything on the KV560 page.
        for (int id : diff.added) EXPECT_NE(page.Find(id), nullptr) << id;
    }
}

}  // namespace
