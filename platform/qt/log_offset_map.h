// Maps byte offsets of an output log's model text to positions in the shown
// text and back. The shown text is the text without its '\r' bytes:
// "\r\n" and a lone "\n" each break the line once, a lone "\r" shows nothing.
//
// The map keeps one checkpoint (an offset and the '\r' bytes before it) and
// walks from there, so positions near the last one asked (the end of a log
// that grows) cost nothing however long the log has grown.
#pragma once

#include <cstddef>
#include <string_view>

namespace platform::qt {

class LogOffsetMap {
public:
    // The whole text was replaced.
    void Reset();
    // The document position where the byte at offset is shown (offsets past
    // the end map to the end). text is the model's current text.
    std::size_t ToDocument(std::string_view text, std::size_t offset);
    // The smallest model offset shown at the document position.
    std::size_t ToModel(std::string_view text, std::size_t position);
    // The text from position on changed; what lies in front of it did not.
    void ChangedFrom(std::size_t position);

private:
    void MoveTo(std::string_view text, std::size_t offset);

    std::size_t offset_ = 0;  // checkpoint in the model text
    std::size_t returns_ = 0; // '\r' bytes in text[0, offset_)
};

}  // namespace platform::qt
