// Short constructors for dialog control tables, so each table row reads like
// a line of a dialog script.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "resources/dialog_template.h"

namespace res::build {

// Edits are single-line with centred text that scrolls sideways unless a table says otherwise.
inline constexpr std::uint32_t kDefaultEditStyle = kCentered | kAutoHScroll;

// Every builder below goes through this; items, labelFor and accessibleName keep ControlTemplate's
// defaults, so only Combo, Label and Named set them afterwards.
constexpr ControlTemplate Control(int id, ControlKind kind, std::string_view caption, Rect at,
                                  std::uint32_t style = kNone, std::string_view group = {}) {
    ControlTemplate c;
    c.id = id;
    c.kind = kind;
    c.caption = caption;
    c.position = at;
    c.style = style;
    c.group = group;
    return c;
}

// Group comes before style here, unlike Control, so a grouped button with the default style needs
// no style argument.
constexpr ControlTemplate Button(int id, std::string_view caption, Rect at, std::string_view group = {},
                                 std::uint32_t style = kNone) {
    return Control(id, ControlKind::PushButton, caption, at, style, group);
}

constexpr ControlTemplate DefaultButton(int id, std::string_view caption, Rect at, std::string_view group = {}) {
    return Control(id, ControlKind::DefPushButton, caption, at, kNone, group);
}

constexpr ControlTemplate CheckBox(int id, std::string_view caption, Rect at, std::uint32_t style = kNone) {
    return Control(id, ControlKind::CheckBox, caption, at, style);
}

// The group argument has no default, so every radio names the group box it sits in.
constexpr ControlTemplate Radio(int id, std::string_view caption, Rect at, std::string_view group,
                                std::uint32_t style = kNone) {
    return Control(id, ControlKind::RadioButton, caption, at, style, group);
}

// A style passed here replaces kDefaultEditStyle rather than adding to it, which is why the page
// tables write kDefaultEditStyle | kHidden.
constexpr ControlTemplate Edit(int id, Rect at, std::string_view group = {},
                               std::uint32_t style = kDefaultEditStyle) {
    return Control(id, ControlKind::Edit, {}, at, style, group);
}

// items is a span, so the array it views must outlive the template; the page tables pass
// namespace-scope constexpr arrays.
constexpr ControlTemplate Combo(int id, Rect at, std::span<const std::string_view> items, std::string_view group,
                                std::string_view accessibleName) {
    ControlTemplate c = Control(id, ControlKind::ComboBox, {}, at, kNone, group);
    c.items = items;
    c.accessibleName = accessibleName;
    return c;
}

// Takes the template by value and returns it with the name set, so it can wrap another builder's
// result.
constexpr ControlTemplate Named(ControlTemplate c, std::string_view accessibleName) {
    c.accessibleName = accessibleName;
    return c;
}

// A label that names the control labelFor; id stays -1 unless code changes the label.
constexpr ControlTemplate Label(std::string_view caption, Rect at, int labelFor, std::string_view group = {},
                                std::uint32_t style = kNone, int id = -1) {
    ControlTemplate c = Control(id, ControlKind::Label, caption, at, style, group);
    c.labelFor = labelFor;
    return c;
}

// Always id -1, so patch tables find a group box by its caption instead of an id.
constexpr ControlTemplate GroupBox(std::string_view caption, Rect at) {
    return Control(-1, ControlKind::GroupBox, caption, at);
}

}  // namespace res::build
