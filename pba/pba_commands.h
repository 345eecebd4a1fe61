// The pba commands of a device page.
#pragma once

#include "pages/command_table.h"
#include "pages/page_traits.h"

namespace pba {

void AddPbaCommands(pages::CommandTable& table, const pages::PageTraits& traits);

}  // namespace pba
