// The capture commands of a device page.
#pragma once

#include "pages/command_table.h"
#include "pages/page_traits.h"

namespace capture {

void AddCaptureCommands(pages::CommandTable& table, const pages::PageTraits& traits);

}  // namespace capture
