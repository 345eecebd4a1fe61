// Deriving one dialog's control table from another's: the device pages share
// one table and differ only in a few ids, positions, states and combo items.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "resources/dialog_template.h"

namespace res::detail {

// Names a control of the base table: by id, or a group box (which has no id) by its caption.
struct ControlKey {
    int id = -1;
    std::string_view groupBoxCaption;

    constexpr ControlKey(int controlId) : id(controlId) {}  // NOLINT: a bare id reads best in patch tables
    constexpr explicit ControlKey(std::string_view groupBox) : groupBoxCaption(groupBox) {}

    constexpr bool Matches(const ControlTemplate& c) const {
        if (id >= 0) return c.id == id;
        return c.kind == ControlKind::GroupBox && c.caption == groupBoxCaption;
    }
};

// One difference of one control; unset fields keep the base table's value.
// Several patches may name the same control; they all apply.
struct ControlPatch {
    ControlKey key;
    std::optional<int> newId;
    std::optional<Rect> position;
    std::uint32_t addStyle = kNone;
    std::uint32_t removeStyle = kNone;
    std::optional<std::span<const std::string_view>> items;

    constexpr explicit ControlPatch(ControlKey k) : key(k) {}
};

constexpr ControlPatch Renumber(int id, int newId) {
    ControlPatch p(id);
    p.newId = newId;
    return p;
}
constexpr ControlPatch Move(ControlKey key, Rect to) {
    ControlPatch p(key);
    p.position = to;
    return p;
}
constexpr ControlPatch Reveal(int id) {
    ControlPatch p(id);
    p.removeStyle = kHidden;
    return p;
}
constexpr ControlPatch Disable(int id) {
    ControlPatch p(id);
    p.addStyle = kDisabled;
    return p;
}
constexpr ControlPatch SetItems(int id, std::span<const std::string_view> items) {
    ControlPatch p(id);
    p.items = items;
    return p;
}

constexpr ControlTemplate Apply(ControlTemplate c, const ControlPatch& patch) {
    if (patch.newId) c.id = *patch.newId;
    if (patch.position) c.position = *patch.position;
    c.style = (c.style & ~patch.removeStyle) | patch.addStyle;
    if (patch.items) c.items = *patch.items;
    return c;
}

// True when every patch names exactly one control of the base table, so a typo
// in a patch fails the build instead of silently changing nothing.
template <std::size_t N, std::size_t P>
constexpr bool EveryPatchMatchesOnce(const std::array<ControlTemplate, N>& base,
                                     const std::array<ControlPatch, P>& patches) {
    for (const auto& patch : patches) {
        int matches = 0;
        for (const auto& c : base)
            if (patch.key.Matches(c)) ++matches;
        if (matches != 1) return false;
    }
    return true;
}

// The base table with the patches applied, followed by the added controls.
template <std::size_t N, std::size_t P, std::size_t A>
constexpr std::array<ControlTemplate, N + A> DeriveControls(const std::array<ControlTemplate, N>& base,
                                                            const std::array<ControlPatch, P>& patches,
                                                            const std::array<ControlTemplate, A>& added) {
    std::array<ControlTemplate, N + A> out{};
    std::size_t i = 0;
    for (const auto& c : base) {
        ControlTemplate derived = c;
        for (const auto& patch : patches)
            if (patch.key.Matches(c)) derived = Apply(derived, patch);
        out[i++] = derived;
    }
    for (const auto& c : added) out[i++] = c;
    return out;
}

}  // namespace res::detail
