/*
 * Binds the page's GetImage and Abort buttons, found by its traits' ids, to the capture loop's
 * handlers.
 */
#include "capture/capture_commands.h"

#include "capture/capture_loop.h"
#include "pages/base_page.h"

namespace capture {

void AddCaptureCommands(pages::CommandTable& table, const pages::PageTraits& traits) {
    table.OnClicked(traits.ids.getImage, OnGetImage);
    table.OnClicked(traits.ids.abort, OnAbort);
}

}  // namespace capture
