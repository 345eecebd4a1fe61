// Dialog templates: every window of the application described as data.
// Positions are in dialog units of the dialog's font; the Qt view converts them.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace res {

enum class ControlKind {
    PushButton,
    DefPushButton,
    CheckBox,     // automatic check box
    RadioButton,  // automatic radio button
    Edit,
    ComboBox,     // drop-down combo box
    Label,        // static text
    GroupBox,
    Icon,         // the application icon (About box)
};

// Style and initial-state flags of a control.
enum Style : std::uint32_t {
    kNone = 0,
    kHidden = 1u << 0,
    kDisabled = 1u << 1,
    kMultiline = 1u << 2,      // edits; buttons/check boxes: caption wraps over several lines
    kReadOnly = 1u << 3,
    kVScroll = 1u << 4,
    kDigitsOnly = 1u << 5,
    kCentered = 1u << 6,       // edits: centred text
    kAutoHScroll = 1u << 7,
    kLeftAligned = 1u << 8,    // edits: left-aligned text
    kChecked = 1u << 9,        // check boxes and radios
    kGroupStart = 1u << 10,    // first control of a radio group
};

struct Rect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

struct ControlTemplate {
    int id = -1;  // -1: a label or group box without id
    ControlKind kind = ControlKind::Label;
    std::string_view caption;
    Rect position;  // dialog units
    std::uint32_t style = kNone;
    std::span<const std::string_view> items;  // combo box items
    std::string_view group;                   // caption of the group box the control sits in, or empty
    int labelFor = -1;                        // labels: the id of the control they name (accessibility)
    std::string_view accessibleName;          // for controls that have neither caption nor label
};

struct DialogTemplate {
    int id = 0;
    std::string_view caption;
    Rect size;  // width and height in dialog units (x and y unused)
    std::string_view fontName;
    int fontPoints = 8;
    std::span<const ControlTemplate> controls;

    const ControlTemplate* Find(int controlId) const {
        for (const auto& c : controls)
            if (c.id == controlId) return &c;
        return nullptr;
    }
};

// The dialog template with this resource id; aborts on an unknown id (a programming error).
const DialogTemplate& LoadDialog(int dialogId);
// The string table entry, or an empty view for an unknown id.
std::string_view LoadString(int stringId);

}  // namespace res
