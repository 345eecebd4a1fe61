// Routes a page's control notifications to the feature handlers.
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

// The whole command table of a page: page operations and every feature's commands.
CommandTable BuildCommandTable(const PageTraits& traits);

}  // namespace pages
