#include "pages/reason_line.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace pages {

namespace {

struct CodePoint {
    char32_t value = 0;
    std::size_t length = 1;  // bytes it takes in the text
    bool utf8 = true;        // false: a single byte that starts no valid UTF-8 sequence
    bool cut = false;        // a sequence the end of the text cut short
};

bool IsContinuation(unsigned char b) { return (b & 0xC0) == 0x80; }

CodePoint DecodeAt(std::string_view text, std::size_t i) {
    const auto first = static_cast<unsigned char>(text[i]);
    if (first < 0x80) return {first};
    std::size_t length = 0;
    char32_t value = 0;
    char32_t smallest = 0;
    if ((first & 0xE0) == 0xC0) {
        length = 2, value = first & 0x1F, smallest = 0x80;
    } else if ((first & 0xF0) == 0xE0) {
        length = 3, value = first & 0x0F, smallest = 0x800;
    } else if ((first & 0xF8) == 0xF0) {
        length = 4, value = first & 0x07, smallest = 0x10000;
    } else {
        return {first, 1, false};
    }
    const std::size_t available = std::min(length, text.size() - i);
    for (std::size_t k = 1; k < available; ++k) {
        const auto b = static_cast<unsigned char>(text[i + k]);
        if (!IsContinuation(b)) return {first, 1, false};
        value = (value << 6) | (b & 0x3F);
    }
    if (available < length) return {0, available, true, true};
    if (value < smallest || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return {first, 1, false};
    return {value, length};
}

// Characters that only separate words: line and paragraph breaks, tabs and
// the other controls, and the wide and narrow spaces.
bool IsBlank(char32_t c) {
    return c <= 0x20 || (c >= 0x7F && c <= 0xA0) || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x2028 ||
           c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

// Characters that show nothing.
bool IsInvisible(char32_t c) { return (c >= 0x200B && c <= 0x200D) || c == 0x2060 || c == 0xFEFF; }

// The plain stand-in for a typographic character outside Latin-1.
std::string_view StandIn(char32_t c) {
    switch (c) {
        case 0x2018: case 0x2019: case 0x201A: case 0x201B: case 0x2032: return "'";
        case 0x201C: case 0x201D: case 0x201E: case 0x201F: case 0x2033: return "\"";
        case 0x2010: case 0x2011: case 0x2012: case 0x2013: case 0x2014: case 0x2015: case 0x2212: return "-";
        case 0x2026: return "...";
        default: return "?";
    }
}

}  // namespace

std::string OneLatin1Line(std::string_view utf8) {
    std::string line;
    bool blankPending = false;
    auto put = [&](std::string_view text) {
        if (blankPending && !line.empty()) line += ' ';
        blankPending = false;
        line += text;
    };
    for (std::size_t i = 0; i < utf8.size();) {
        const CodePoint c = DecodeAt(utf8, i);
        i += c.length;
        if (c.cut || IsInvisible(c.value)) continue;
        if (IsBlank(c.value)) {
            blankPending = true;
        } else if (c.value <= 0xFF) {
            put(std::string(1, static_cast<char>(static_cast<unsigned char>(c.value))));
        } else {
            put(StandIn(c.value));
        }
    }
    return line;
}

std::string ReasonLine(std::string_view moduleText) {
    const std::string text = OneLatin1Line(moduleText);
    if (text.empty()) return {};
    return std::string(kReasonPrefix) + text + "\r\n";
}

}  // namespace pages
