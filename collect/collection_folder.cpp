/*
 * Opens a collection folder and keeps impressions in it. Open makes the folder when it is missing,
 * reads and parses the manifest, and refuses a folder that holds image files no row names; it then
 * splits the rows into those whose image file is present and the vanished ones. Keep writes a
 * slot's PNG under a hidden staged name, writes the whole manifest with the new row in its slot
 * position, and only then renames the image into place, undoing its earlier steps when a later one
 * fails. Holds and Keep search rows_ with lower_bound, so both depend on rows_ staying in slot
 * order.
 */
#include "collect/collection_folder.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <set>
#include <system_error>

#include "platform/file.h"

namespace collect {

namespace fs = std::filesystem;

namespace {

// Views the text's characters as the unsigned bytes the file writer takes, without copying, so the
// view is good only while the string lives.
std::span<const std::uint8_t> Bytes(const std::string& text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// The image of a slot waits under this name until its manifest row is written.
fs::path StagedPath(const fs::path& dir, ImpressionSlot slot) { return dir / ("." + ImpressionFileName(slot) + ".staged"); }

// Returns a message when dir cannot serve as the folder, nullopt when it can. A path that exists
// as something other than a folder is refused before anything is created. The access check asks
// for write and search rights, both of which are needed to create and rename files inside.
std::optional<std::string> MakeFolder(const fs::path& dir) {
    std::error_code error;
    if (fs::exists(dir, error) && !fs::is_directory(dir, error)) return dir.string() + " is not a folder.";
    fs::create_directories(dir, error);
    if (error) return "The folder " + dir.string() + " cannot be made: " + error.message() + ".";
    if (!fs::is_directory(dir, error)) return dir.string() + " is not a folder.";
    if (::access(dir.c_str(), W_OK | X_OK) != 0)
        return "The folder " + dir.string() + " cannot be written to: " + platform::ErrorText(errno) + ".";
    return std::nullopt;
}

// A set problem means the manifest exists but cannot be used; empty text with no problem means
// there is no manifest yet, or it is empty.
struct ManifestFile {
    std::string text;  // empty when there is no manifest yet
    std::optional<std::string> problem;
};

// A missing manifest gives empty text and no problem, so a new folder opens with no rows. kLargest
// is 64 << 20 bytes, and a larger file is refused rather than read into memory. The text is sized
// from the reported size and then cut to the count ReadFull returned.
ManifestFile ReadManifestText(const fs::path& file) {
    constexpr std::uint64_t kLargest = 64u << 20;  // far beyond any collection's rows
    platform::OpenedFile opened = platform::OpenRegularFile(file, O_RDONLY);
    if (opened.problem == platform::FileProblem::Missing) return {};
    const std::string cannot = file.string() + " cannot be read: ";
    if (opened.problem == platform::FileProblem::NotRegularFile) return {{}, cannot + "it is not a file."};
    if (opened.problem != platform::FileProblem::None) return {{}, cannot + platform::ErrorText(opened.error) + "."};
    if (opened.size > kLargest) return {{}, cannot + "it is too large for a collection's list."};
    std::string text(opened.size, '\0');
    const long long read =
        platform::ReadFull(opened.handle.Get(), {reinterpret_cast<std::uint8_t*>(text.data()), text.size()}, 0);
    if (read < 0) return {{}, cannot + platform::ErrorText(errno) + "."};
    text.resize(std::size_t(read));
    return {std::move(text), std::nullopt};
}

// kEnd is 11 characters, so a name needs at least 13: a dot, at least one character, then
// ".png.staged". ".x.png.staged" passes, while "..png.staged" (12 characters) does not.
bool IsStagedName(const std::string& name) {
    constexpr std::string_view kEnd = ".png.staged";
    return name.size() > kEnd.size() + 1 && name[0] == '.' && name.ends_with(kEnd);
}

// Image files in the folder that are not the images of the rows. Images
// staged when the program stopped never got their rows: they go.
std::vector<std::string> StrayImages(const fs::path& dir, const std::vector<ManifestRow>& rows) {
    std::set<std::string> listed;
    for (const auto& row : rows) listed.insert(ImpressionFileName(row.slot));
    std::vector<std::string> strays;
    std::vector<fs::path> staged;
    std::error_code error;
    // The loop ends at the first error, so a folder that cannot be listed yields no strays and
    // removes nothing.
    for (fs::directory_iterator it(dir, error), end; !error && it != end; it.increment(error)) {
        const std::string name = it->path().filename().string();
        std::error_code kind;
        // Subfolders are skipped whatever their name; when the kind cannot be read, the entry is
        // treated as a file.
        if (it->is_directory(kind)) continue;
        if (IsImageFileName(name) && !listed.count(name)) strays.push_back(name);
        if (IsStagedName(name)) staged.push_back(it->path());
    }
    // Staged leftovers are deleted only when no strays were found, that is, only when Open will
    // accept the folder; failures to remove them are ignored.
    if (strays.empty())
        for (const auto& path : staged) fs::remove(path, error);
    std::sort(strays.begin(), strays.end());
    return strays;
}

// Joins at most five names and counts the rest: eight names give "a, b, c, d, e and 3 more".
std::string NameList(const std::vector<std::string>& names) {
    constexpr std::size_t kShown = 5;
    std::string text;
    for (std::size_t i = 0; i < names.size() && i < kShown; ++i) text += (i == 0 ? "" : ", ") + names[i];
    if (names.size() > kShown) text += " and " + std::to_string(names.size() - kShown) + " more";
    return text;
}

}  // namespace

// The checks return at the first problem, in this order: empty path, folder, manifest, stray
// images. A row whose image is no longer a regular file goes to vanished_, so the next manifest
// Keep writes, which is built from rows_, leaves that row out.
std::variant<CollectionFolder, std::string> CollectionFolder::Open(const fs::path& dir) {
    if (dir.empty()) return std::string("Choose a folder for the collection.");
    if (auto problem = MakeFolder(dir)) return *problem;
    const fs::path manifest = dir / kManifestName;
    const ManifestFile text = ReadManifestText(manifest);
    if (text.problem) return *text.problem + " Nothing was changed.";
    std::vector<ManifestRow> rows;
    // An empty manifest text is not parsed and gives no rows.
    if (!text.text.empty()) {
        auto parsed = ParseManifest(text.text);
        if (const auto* problem = std::get_if<ManifestProblem>(&parsed))
            return manifest.string() + " cannot be read (line " + std::to_string(problem->line) + ": " + problem->what +
                   "). Nothing was changed: mend or move the file, or choose another folder.";
        rows = std::get<std::vector<ManifestRow>>(std::move(parsed));
    }
    // The stray check counts every parsed row as listed, even one whose image turns out to be
    // gone.
    if (const auto strays = StrayImages(dir, rows); !strays.empty())
        return "The folder " + dir.string() + " holds images that " + std::string(kManifestName) +
               " does not list (" + NameList(strays) +
               "); an evaluation would mix them with the collected ones. Choose an empty folder or one that holds a "
               "collection.";

    CollectionFolder folder(dir);
    for (auto& row : rows) {
        std::error_code error;
        if (fs::is_regular_file(dir / ImpressionFileName(row.slot), error))
            folder.rows_.push_back(std::move(row));
        else
            folder.vanished_.push_back(row.slot);
    }
    return folder;
}

namespace {

// Compares a row with a bare slot, so lower_bound can search rows ordered by slot for a slot
// value.
auto SlotBefore = [](const ManifestRow& row, ImpressionSlot slot) { return row.slot < slot; };

}  // namespace

bool CollectionFolder::Holds(ImpressionSlot slot) const {
    const auto at = std::lower_bound(rows_.begin(), rows_.end(), slot, SlotBefore);
    return at != rows_.end() && at->slot == slot;
}

// The refusal message counts rows_ as it stood, which still describes the folder, because rows_ is
// replaced only after every step has succeeded.
std::optional<std::string> CollectionFolder::Keep(const ManifestRow& row, std::span<const std::uint8_t> png) {
    const std::string name = ImpressionName(row.slot);
    auto refusal = [&](const std::string& why) {
        return "Impression " + name + " was not kept: " + why + ". Everything kept before is unchanged (" +
               std::to_string(rows_.size()) + (rows_.size() == 1 ? " impression" : " impressions") + " in " +
               dir_.string() + ").";
    };
    const fs::path staged = StagedPath(dir_, row.slot);
    if (auto error = platform::WriteFileAtomically(staged, png)) return refusal(*error);

    // Works on a copy, so that rows_ keeps matching the folder if any later step fails.
    std::vector<ManifestRow> rows = rows_;
    const auto at = std::lower_bound(rows.begin(), rows.end(), row.slot, SlotBefore);
    // An earlier row for the same slot is overwritten, so a retaken impression still has exactly
    // one row.
    if (at != rows.end() && at->slot == row.slot)
        *at = row;
    else
        rows.insert(at, row);
    const fs::path manifest = dir_ / kManifestName;
    // When the manifest cannot be written, the staged image is removed and neither the image nor
    // the manifest has changed.
    if (auto error = platform::WriteFileAtomically(manifest, Bytes(ManifestText(rows)))) {
        ::unlink(staged.c_str());
        return refusal(*error);
    }
    if (::rename(staged.c_str(), (dir_ / ImpressionFileName(row.slot)).c_str()) != 0) {
        // errno is saved before the rewrite and the unlink can change it.
        const int error = errno;
        // The manifest goes back to the rows whose images are in place.
        platform::WriteFileAtomically(manifest, Bytes(ManifestText(rows_)));
        ::unlink(staged.c_str());
        return refusal("cannot rename it into place: " + platform::ErrorText(error));
    }
    rows_ = std::move(rows);
    // A slot kept again is no longer counted as vanished.
    vanished_.erase(std::remove(vanished_.begin(), vanished_.end(), row.slot), vanished_.end());
    return std::nullopt;
}

}  // namespace collect
