// The navigation commands of a device page.
#pragma once

#include "pages/command_table.h"
#include "pages/page_traits.h"

namespace navigation {

void AddNavigationCommands(pages::CommandTable& table, const pages::PageTraits& traits);

}  // namespace navigation
