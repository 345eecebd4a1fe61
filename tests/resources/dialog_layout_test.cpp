// Layout rules every dialog keeps: ids are unique, controls lie inside the
// dialog and inside the group box they belong to, and no two labels or
// buttons cover each other.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "resources/dialog_template.h"
#include "resources/resource_ids.h"

namespace {

using res::ControlKind;

// Every dialog id the layout rules run over; each test below runs once for each of them.
const int kAllDialogs[] = {IDD_DEVICE_SELECT, IDD_ABOUTBOX, IDD_HT420_PAGE, IDD_KV560_PAGE, IDD_KV560L_PAGE};

// The edges may touch: a control flush with its box or the dialog edge still counts as inside.
bool Inside(res::Rect inner, res::Rect outer) {
    return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.width <= outer.x + outer.width &&
           inner.y + inner.height <= outer.y + outer.height;
}

// Overlap is strict, so controls that only share an edge do not count as covering each other.
bool Overlap(res::Rect a, res::Rect b) {
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

// The kinds whose text can collide when drawn; group boxes, edits and combo boxes are left to the
// other rules.
bool IsTextOrButton(ControlKind k) {
    return k == ControlKind::Label || k == ControlKind::PushButton || k == ControlKind::DefPushButton ||
           k == ControlKind::CheckBox || k == ControlKind::RadioButton;
}

std::string Name(const res::ControlTemplate& c) {
    return std::to_string(c.id) + " \"" + std::string(c.caption) + "\"";
}

class DialogLayout : public testing::TestWithParam<int> {
protected:
    const res::DialogTemplate& dialog = res::LoadDialog(GetParam());
};

// Controls with a negative id are skipped, so they may share an id.
TEST_P(DialogLayout, IdsAreUnique) {
    std::set<int> seen;
    for (const auto& c : dialog.controls)
        if (c.id >= 0) EXPECT_TRUE(seen.insert(c.id).second) << "duplicate id " << c.id;
}

// A control names its group box by caption; each control needs a positive width and height, and
// must lie inside the dialog and inside that box.
TEST_P(DialogLayout, ControlsLieInsideDialogAndGroup) {
    const res::Rect bounds{0, 0, dialog.size.width, dialog.size.height};
    for (const auto& c : dialog.controls) {
        SCOPED_TRACE(Name(c));
        EXPECT_GT(c.position.width, 0);
        EXPECT_GT(c.position.height, 0);
        EXPECT_TRUE(Inside(c.position, bounds));
        if (c.group.empty()) continue;
        const res::ControlTemplate* box = nullptr;
        for (const auto& g : dialog.controls)
            if (g.kind == ControlKind::GroupBox && g.caption == c.group) box = &g;
        ASSERT_NE(box, nullptr) << "no group box " << c.group;
        EXPECT_TRUE(Inside(c.position, box->position));
    }
}

TEST_P(DialogLayout, LabelsAndButtonsDoNotOverlap) {
    const auto controls = dialog.controls;
    // Each pair is compared once, since j starts after i.
    for (std::size_t i = 0; i < controls.size(); ++i)
        for (std::size_t j = i + 1; j < controls.size(); ++j) {
            const auto& a = controls[i];
            const auto& b = controls[j];
            if (!IsTextOrButton(a.kind) || !IsTextOrButton(b.kind)) continue;
            EXPECT_FALSE(Overlap(a.position, b.position)) << Name(a) << " and " << Name(b);
        }
}

// Each label is compared with every edit, whatever the edit's group.
TEST_P(DialogLayout, LabelsDoNotCoverEdits) {
    for (const auto& label : dialog.controls) {
        if (label.kind != ControlKind::Label) continue;
        for (const auto& edit : dialog.controls)
            if (edit.kind == ControlKind::Edit)
                EXPECT_FALSE(Overlap(label.position, edit.position)) << Name(label) << " and edit " << edit.id;
    }
}

// Each test case is named after its dialog id, so a failure shows which dialog broke a rule.
INSTANTIATE_TEST_SUITE_P(AllDialogs, DialogLayout, testing::ValuesIn(kAllDialogs),
                         [](const auto& info) { return "Dialog" + std::to_string(info.param); });

}  // namespace
