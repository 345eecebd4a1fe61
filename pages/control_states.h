// The Attunement page's button-state table: which buttons an operation
// enables and disables when it starts or ends.
#pragma once

#include <vector>

namespace pages {

struct ControlChange {
    int id;
    bool enable;
    bool operator==(const ControlChange&) const = default;
};

// The changes for (operation id, starting flag, success flag), in the order
// they are applied. Ids the table does not know give none.
std::vector<ControlChange> ControlStateChanges(int operationId, int starting, int success);

}  // namespace pages
