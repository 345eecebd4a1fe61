// The PBA commands that need nothing beyond the command frame: one call, a
// success text that shows at most one byte the library returned, an error
// prefix and an optional fault box.
#pragma once

#include "pages/command_table.h"

namespace pba {

void AddSimpleCommands(pages::CommandTable& table);

}  // namespace pba
