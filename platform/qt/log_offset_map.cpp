#include "platform/qt/log_offset_map.h"

#include <algorithm>

namespace platform::qt {

namespace {
std::size_t CountReturns(std::string_view text) { return std::size_t(std::count(text.begin(), text.end(), '\r')); }
}  // namespace

void LogOffsetMap::Reset() {
    offset_ = 0;
    returns_ = 0;
}

void LogOffsetMap::MoveTo(std::string_view text, std::size_t offset) {
    offset = std::min(offset, text.size());
    if (offset_ > text.size()) Reset();
    if (offset >= offset_) {
        returns_ += CountReturns(text.substr(offset_, offset - offset_));
    } else if (offset_ - offset <= offset) {
        returns_ -= CountReturns(text.substr(offset, offset_ - offset));
    } else {
        returns_ = CountReturns(text.substr(0, offset));
    }
    offset_ = offset;
}

std::size_t LogOffsetMap::ToDocument(std::string_view text, std::size_t offset) {
    MoveTo(text, offset);
    return offset_ - returns_;
}

std::size_t LogOffsetMap::ToModel(std::string_view text, std::size_t position) {
    if (offset_ > text.size()) Reset();
    // Walk from the checkpoint, or from the start when that is nearer.
    if (position < (offset_ - returns_) / 2) Reset();
    std::size_t offset = offset_;
    std::size_t shown = offset_ - returns_;
    while (shown < position && offset < text.size()) {
        if (text[offset] != '\r') ++shown;
        ++offset;
    }
    while (shown > position && offset > 0) {
        --offset;
        if (text[offset] != '\r') --shown;
    }
    // A '\r' shows nothing: the smallest offset lies in front of it.
    while (offset > 0 && text[offset - 1] == '\r') --offset;
    MoveTo(text, offset);
    return offset;
}

void LogOffsetMap::ChangedFrom(std::size_t position) {
    // The checkpoint holds while it lies in the unchanged part.
    if (offset_ > position) Reset();
}

}  // namespace platform::qt
