// The enrollment commands of a device page.
#pragma once

#include "pages/command_table.h"
#include "pages/page_traits.h"

namespace enrollment {

void AddEnrollmentCommands(pages::CommandTable& table, const pages::PageTraits& traits);

}  // namespace enrollment
