// The password commands that do more than the plain frame. DelPW and GetPWNum
// are plain frame commands (simple_commands.cpp).
#pragma once

#include <array>
#include <cstdint>

#include "pages/base_page.h"

namespace pba {

inline constexpr std::size_t kPasswordSize = 32;
using PasswordBuffer = std::array<std::uint8_t, kPasswordSize>;

// The fixed test passwords StorePW and UpdatePW send: four decimal digits in
// bytes 0 to 3, every other byte zero.
PasswordBuffer StoreTestPassword();
PasswordBuffer UpdateTestPassword();

void OnStorePassword(pages::CBasePage& page);   // StorePW
void OnUpdatePassword(pages::CBasePage& page);  // UpdatePW
void OnGetPassword(pages::CBasePage& page);     // GetPW
void OnListPasswords(pages::CBasePage& page);   // ListPW

}  // namespace pba
