// Routes a page's control notifications to the feature handlers. The table is
// built where the application is put together and handed to each page, so
// the pages know no feature.
#pragma once

#include <functional>
#include <vector>

#include "platform/window.h"

namespace pages {

class CBasePage;
struct PageTraits;

class CommandTable {
public:
    using Handler = std::function<void(CBasePage&)>;

    void Add(int id, platform::Notification code, Handler handler);
    void OnClicked(int id, Handler handler) { Add(id, platform::Notification::Clicked, std::move(handler)); }
    // Runs the handler for (id, code); false when there is none.
    bool Dispatch(CBasePage& page, int id, platform::Notification code) const;

private:
    struct Entry {
        int id;
        platform::Notification code;
        Handler handler;
    };
    std::vector<Entry> entries_;
};

// The page's own operations: Clear and Exit. The application adds every
// feature's commands to the same table (app/page_commands.h).
void AddPageCommands(CommandTable& table, const PageTraits& traits);

}  // namespace pages
