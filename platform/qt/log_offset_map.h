// Maps byte offsets of an output log's model text to positions in the shown
// document and back. The document shows the text without its '\r' bytes:
// "\r\n" and a lone "\n" each break the line once, a lone "\r" shows nothing.
//
// The map keeps one checkpoint (an offset and the '\r' bytes before it) and
// walks from there, so appending at the caret costs nothing however long the
// log has grown.
#pragma once

#include <cstddef>
#include <string_view>

namespace platform::qt {

struct DocumentRange {
    std::size_t first = 0;
    std::size_t last = 0;
};

class LogOffsetMap {
public:
    // The whole text was replaced.
    void Reset();
    // The document position where the byte at offset is shown (offsets past
    // the end map to the end). text is the model's current text.
    std::size_t ToDocument(std::string_view text, std::size_t offset);
    // The smallest model offset shown at the document position.
    std::size_t ToModel(std::string_view text, std::size_t position);
    // [position, position + removed) of the old text was replaced by inserted;
    // text is the new text, documentLength the document's length before the
    // change. Returns the document range the removed bytes were shown in.
    DocumentRange Replaced(std::string_view text, std::size_t position, std::size_t removed,
                           std::string_view inserted, std::size_t documentLength);

private:
    void MoveTo(std::string_view text, std::size_t offset);

    std::size_t offset_ = 0;  // checkpoint in the model text
    std::size_t returns_ = 0; // '\r' bytes in text[0, offset_)
};

}  // namespace platform::qt
