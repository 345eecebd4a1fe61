// Helpers for sensor modules written in C++ (the simulated sensor, the
// libfprint module, the test fake): the entry table built from the interface
// header's one list, and handing a failure text out through a C buffer.
// Header-only, so a module needs nothing of the application to use it.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "sensor_module_abi.h"

namespace halvard::module {

using EntryTable = std::array<HalvardAnyFn, HSO_OrdinalLimit>;

// The table stores every entry point as a generic function pointer; the
// explicit Fn checks the function against the signature the application casts
// it back to.
template <typename Fn> HalvardAnyFn AnyEntry(Fn fn) { return reinterpret_cast<HalvardAnyFn>(fn); }

// Copies as much of text as fits, always terminated, and returns its whole
// length (the descriptor's last_error_text contract).
inline int32_t CopyText(std::string_view text, char* out, int32_t capacity) {
    if (out != nullptr && capacity > 0) {
        const std::size_t n = std::min(text.size(), static_cast<std::size_t>(capacity) - 1);
        std::memcpy(out, text.data(), n);
        out[n] = '\0';
    }
    return static_cast<int32_t>(text.size());
}

}  // namespace halvard::module

// Fills `table` (indexed by ordinal, at least HSO_OrdinalLimit slots) with every entry point of the interface header. The
// module defines HALVARD_MODULE_ENTRY(Name) first: the address of its function
// for entry point Name (for instance a wrapper around the function Name).
#define HALVARD_MODULE_ENTRY_SLOT(ordinal, name, ret, params, args) \
    halvard_module_table_[HSO_##name] = ::halvard::module::AnyEntry<Halvard##name##Fn>(HALVARD_MODULE_ENTRY(name));
#define HALVARD_FILL_MODULE_ENTRY_TABLE(table)                     \
    do {                                                           \
        auto& halvard_module_table_ = (table);                     \
        HALVARD_SENSOR_ENTRY_POINTS(HALVARD_MODULE_ENTRY_SLOT)     \
    } while (0)
