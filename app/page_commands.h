// Where pages and features meet: each page's command table joins the page's
// own operations with every feature's commands, and the pages are built with it.
#pragma once

#include <memory>

#include "pages/base_page.h"
#include "pages/command_table.h"
#include "pages/page_traits.h"

namespace app {

// The whole command table of a page: page operations and every feature's commands.
pages::CommandTable BuildCommandTable(const pages::PageTraits& traits);

// The device page of that kind with its command table.
std::unique_ptr<pages::CBasePage> MakePage(pages::PageKind kind, pages::PageServices& services);

}  // namespace app
