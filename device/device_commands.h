// The device commands of a device page.
#pragma once

#include "pages/command_table.h"
#include "pages/page_traits.h"

namespace device {

void AddDeviceCommands(pages::CommandTable& table, const pages::PageTraits& traits);

}  // namespace device
