// The PBA store commands of a device page: the buttons of the "Finger",
// "Password" and "PBA" groups. Every page registers all of them; where a
// button is hidden (the template switches on the KV560 page) it cannot be
// clicked, so its handler is never reached.
#pragma once

#include "pages/command_table.h"
#include "pages/page_traits.h"

namespace pba {

void AddPbaCommands(pages::CommandTable& table, const pages::PageTraits& traits);

}  // namespace pba
