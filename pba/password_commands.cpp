/*
 * Password commands that build or show a 32-byte buffer. StorePW and UpdatePW send fixed
 * four-digit test passwords, GetPW reads one into a zeroed buffer and prints it five bytes per
 * line, and ListPW lists ten ids from a heap buffer. Each goes through RunCall, so a failed call
 * writes its own error line and the success text is skipped.
 */
#include "pba/password_commands.h"

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include "pba/command_frame.h"
#include "platform/format.h"

namespace pba {

namespace {

constexpr std::size_t kPasswordListSize = 10;
constexpr std::size_t kBytesPerLine = 5;

PasswordBuffer TestPassword(std::string_view digits) {
    PasswordBuffer buffer{};  // zero-filled
    // Each character's code is stored as it is: "2468" puts 0x32 0x34 0x36 0x38 into bytes 0 to 3.
    for (std::size_t i = 0; i < digits.size(); ++i) buffer[i] = static_cast<std::uint8_t>(digits[i]);
    return buffer;
}

// Six lines of five bytes, then a line with the last two; lower-case hex.
void ShowPassword(pages::CBasePage& page, std::span<const std::uint8_t, kPasswordSize> password) {
    // start takes 0, 5, ... 25 and stops there, since 30 + 5 exceeds 32, so six lines cover bytes
    // 0 to 29.
    for (std::size_t start = 0; start + kBytesPerLine <= password.size(); start += kBytesPerLine) {
        const auto b = password.subspan(start, kBytesPerLine);
        page.AppendLine(platform::Format("Get Password  ID : %x %x %x %x %x ", b[0], b[1], b[2], b[3], b[4]));
    }
    // Bytes 30 and 31, the two left over after the loop.
    page.AppendLine(platform::Format("Get Password  ID : %x %x", password[30], password[31]));
}

}  // namespace

PasswordBuffer StoreTestPassword() { return TestPassword("2468"); }
PasswordBuffer UpdateTestPassword() { return TestPassword("1357"); }

void OnStorePassword(pages::CBasePage& page) {
    const PasswordBuffer password = StoreTestPassword();
    std::uint8_t storedId = 0;  // shown as 0 if the library does not write it
    const Failure failure{"Store Password Fail, Return ", {}};
    if (!RunCall(page, failure, [&] { return page.Sdk().PbaStorePassword(&storedId, 1, password.data()); })) return;
    page.AppendLine(platform::Format("Store Password  ID : %d", storedId));
}

void OnUpdatePassword(pages::CBasePage& page) {
    // The FingerID field also names the password slot to overwrite.
    const std::uint8_t passwordId = ReadFingerId(page);
    const PasswordBuffer password = UpdateTestPassword();
    const Failure failure{"UpdatePBAPassword ID Fail, return ", {}};
    if (!RunCall(page, failure, [&] { return page.Sdk().PbaUpdatePassword(passwordId, password.data()); })) return;
    page.AppendLine(platform::Format("UpdatePBAPassword ID : %d", passwordId));
}

void OnGetPassword(pages::CBasePage& page) {
    const std::uint8_t passwordId = ReadFingerId(page);
    // Zero-filled: bytes the library does not write show 0, never stray memory.
    PasswordBuffer password{};
    const Failure failure{"Get Password Fail, Return ", {}};
    if (!RunCall(page, failure, [&] { return page.Sdk().PbaGetPassword(passwordId, password.data()); })) return;
    ShowPassword(page, password);
}

void OnListPasswords(pages::CBasePage& page) {
    // Preset to 0xFF: entries the library leaves alone show 255.
    auto list = TakeHeapBuffer(page, kPasswordListSize, 0xFF);
    if (!list) return;
    // Failure{} gives the default prefix and no fault box.
    if (!RunCall(page, Failure{}, [&] { return page.Sdk().PbaListPasswords(list->data()); })) return;
    // All ten entries are printed, including the 255s left by the preset.
    for (const std::uint8_t passwordId : *list)
        page.AppendLine(platform::Format(" Eff. PassW ID = %d", passwordId));
    page.AppendLog("\r\n");
}

}  // namespace pba
