// The folder a collection lives in: its images and collection.csv. Opening
// it reads what an earlier collection kept there; keeping an impression
// writes its image and the manifest's row so that both are there or neither.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "collect/manifest.h"

namespace collect {

class CollectionFolder {
public:
    // Creates the folder when it is missing and reads its manifest. A folder
    // that cannot be made or written, a manifest that does not read, or
    // images the manifest does not list (they would mix with the new ones
    // in an evaluation) give a message for the engineer; nothing is changed
    // then.
    static std::variant<CollectionFolder, std::string> Open(const std::filesystem::path& dir);

    const std::filesystem::path& Path() const { return dir_; }
    // The impressions kept, in slot order; each one's image is in the folder.
    const std::vector<ManifestRow>& Rows() const { return rows_; }
    bool Holds(ImpressionSlot slot) const;
    // Rows of the manifest whose image has gone from the folder; they are
    // left out of the next manifest written.
    const std::vector<ImpressionSlot>& Vanished() const { return vanished_; }

    // Keeps an impression: its PNG as <finger>_<impression>.png and its row in
    // collection.csv, replacing one kept before for the same slot. The image
    // is staged beside its name, the manifest written, and only then the
    // image renamed into place, so that a failure at any step (a full disk, a
    // folder that became read-only) leaves the folder as it was. Returns the
    // message for the engineer when the impression was not kept.
    std::optional<std::string> Keep(const ManifestRow& row, std::span<const std::uint8_t> png);

private:
    explicit CollectionFolder(std::filesystem::path dir) : dir_(std::move(dir)) {}

    std::filesystem::path dir_;
    std::vector<ManifestRow> rows_;
    std::vector<ImpressionSlot> vanished_;
};

}  // namespace collect
