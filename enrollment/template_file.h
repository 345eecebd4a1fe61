// The template file "QRV.bin": a flat sequence of 512-byte records (12-byte
// user name field, 500-byte template field) in the current directory, shared
// by all pages. Each operation opens the file, does its work and closes it.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace enrollment {

inline constexpr char kTemplateFileName[] = "QRV.bin";
inline constexpr std::size_t kNameFieldSize = 12;
inline constexpr std::size_t kTemplateFieldSize = 500;
inline constexpr std::size_t kRecordSize = kNameFieldSize + kTemplateFieldSize;

using NameField = std::array<std::uint8_t, kNameFieldSize>;
using TemplateField = std::array<std::uint8_t, kTemplateFieldSize>;

// The name a field holds: its bytes up to the first zero, at most 12.
std::string NameFromField(const NameField& field);
// A zero-filled field holding at most maxChars characters of name.
NameField FieldFromName(std::string_view name, std::size_t maxChars);

// Appends one whole record. Returns an error text when the record could not be
// written whole; the file is then left as it was.
std::optional<std::string> AppendRecord(const NameField& name, const TemplateField& templ,
                                        const std::filesystem::path& file = kTemplateFileName);

// Deletes the file; false when it could not be deleted (e.g. it does not exist).
bool DeleteTemplateFile(const std::filesystem::path& file = kTemplateFileName);

}  // namespace enrollment
