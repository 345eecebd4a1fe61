// Saving the display as a bitmap file.
#include <filesystem>

#include "imaging/image_display.h"
#include "platform/file.h"

namespace imaging {

std::optional<std::string> SaveImageDisplay(const std::filesystem::path& fileName) {
    // Encoding copies the display under its lock; the disk is written without
    // it, so painting and capturing are not held up by a slow drive.
    const std::vector<std::uint8_t> bytes = EncodeImageDisplay();
    if (bytes.empty()) return "cannot save " + fileName.string() + ": there is no image to save";
    if (bytes.size() == kPixelOffset) return "cannot save " + fileName.string() + ": the image has no pixels";
    return platform::WriteFileAtomically(fileName, bytes);
}

}  // namespace imaging
