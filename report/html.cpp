/*
 * Turns report content into one HTML page. EscapeHtml guards every caller's text, Latin1ToUtf8
 * converts text into UTF-8, and Base64 and DataUri turn picture bytes into URIs that an img
 * element can carry inline. HtmlDocument appends the markup of each heading, paragraph, fact list,
 * table and figure row to body_ in call order, so the order of calls is the order on the page.
 * Html wraps that body in a fixed head that holds the title and the kStyle sheet.
 */
#include "report/html.h"


namespace report {

namespace {

// The page's only style sheet. Cells of class "n" are right-aligned with tabular digits so numbers
// line up, and pixelated rendering keeps small thumbnails sharp when scaled up.
constexpr std::string_view kStyle =
    "body{font-family:sans-serif;margin:1.5em;color:#222;max-width:90em}"
    "h1{font-size:1.5em}h2{font-size:1.2em;margin-top:1.6em;border-bottom:1px solid #ccc}"
    "dl{display:grid;grid-template-columns:max-content auto;gap:.2em 1em}dt{font-weight:bold}dd{margin:0}"
    "table{border-collapse:collapse;font-size:.8em;margin:1.6em 0 .5em}"
    "caption{text-align:left;font-weight:bold;font-size:1.5em;padding:.3em 0;white-space:nowrap}"
    "th,td{border:1px solid #ccc;padding:.15em .3em;vertical-align:top}th{background:#eee}"
    "td.n{text-align:right;white-space:nowrap;font-variant-numeric:tabular-nums}"
    "td img{display:block;image-rendering:pixelated}"
    ".figures{display:flex;flex-wrap:wrap;gap:1em}figure{margin:0}figure img{display:block}"
    "figcaption{font-size:.85em;color:#555}";

// Writes a picture cell with its text as the alt attribute, or otherwise a text cell; a numeric
// cell takes the right-aligned class.
std::string Cell(const HtmlCell& cell) {
    std::string html = cell.numeric ? "<td class=\"n\">" : "<td>";
    if (!cell.imageUri.empty())
        html += "<img src=\"" + EscapeHtml(cell.imageUri) + "\" alt=\"" + EscapeHtml(cell.text) + "\">";
    else
        html += EscapeHtml(cell.text);
    return html + "</td>";
}

}  // namespace

// Works byte by byte. A multi-byte UTF-8 sequence passes through unchanged, because every byte in
// it is 0x80 or above and so never matches one of the five ASCII characters replaced here.
std::string EscapeHtml(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            case '\'': out += "&#39;"; break;
            default: out += c;
        }
    }
    return out;
}

std::string Latin1ToUtf8(std::string_view latin1) {
    std::string out;
    out.reserve(latin1.size());
    for (const char c : latin1) {
        const auto byte = static_cast<unsigned char>(c);
        // ASCII bytes stay as they are. Any other Latin-1 byte is exactly its Unicode code point,
        // which takes two UTF-8 bytes; for example 0xE9 becomes 0xC3 0xA9.
        if (byte < 0x80) {
            out += c;
        } else {
            out += static_cast<char>(0xC0 | (byte >> 6));
            out += static_cast<char>(0x80 | (byte & 0x3F));
        }
    }
    return out;
}

std::string Base64(std::span<const std::uint8_t> bytes) {
    static constexpr std::string_view kDigits =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    // Four digits for every started group of three bytes, so five bytes reserve (5+2)/3*4 = 8
    // characters.
    out.reserve((bytes.size() + 2) / 3 * 4);
    std::size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        const std::uint32_t v = (std::uint32_t(bytes[i]) << 16) | (std::uint32_t(bytes[i + 1]) << 8) | bytes[i + 2];
        for (const int shift : {18, 12, 6, 0}) out += kDigits[(v >> shift) & 63];
    }
    // One or two bytes are left over. Two bytes give three digits and "=", and one byte gives two
    // digits and "==".
    const std::size_t rest = bytes.size() - i;
    if (rest > 0) {
        std::uint32_t v = std::uint32_t(bytes[i]) << 16;
        if (rest == 2) v |= std::uint32_t(bytes[i + 1]) << 8;
        out += kDigits[(v >> 18) & 63];
        out += kDigits[(v >> 12) & 63];
        out += rest == 2 ? kDigits[(v >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

std::string DataUri(std::string_view mime, std::span<const std::uint8_t> bytes) {
    return "data:" + std::string(mime) + ";base64," + Base64(bytes);
}

HtmlDocument::HtmlDocument(std::string_view title) : title_(title) { Heading(title, 1); }

void HtmlDocument::Heading(std::string_view text, int level) {
    // The level is clamped to the six HTML heading levels, so 0 writes h1 and 9 writes h6.
    const std::string tag = "h" + std::to_string(level < 1 ? 1 : level > 6 ? 6 : level);
    body_ += "<" + tag + ">" + EscapeHtml(text) + "</" + tag + ">\n";
}

void HtmlDocument::Paragraph(std::string_view text) { body_ += "<p>" + EscapeHtml(text) + "</p>\n"; }

void HtmlDocument::Facts(const std::vector<std::pair<std::string, std::string>>& facts) {
    body_ += "<dl>\n";
    for (const auto& [label, value] : facts)
        body_ += "<dt>" + EscapeHtml(label) + "</dt><dd>" + EscapeHtml(value) + "</dd>\n";
    body_ += "</dl>\n";
}

void HtmlDocument::Table(const HtmlTable& table) {
    body_ += "<table>\n";
    if (!table.caption.empty()) body_ += "<caption>" + EscapeHtml(table.caption) + "</caption>\n";
    body_ += "<thead><tr>";
    for (const auto& name : table.header) body_ += "<th>" + EscapeHtml(name) + "</th>";
    body_ += "</tr></thead>\n<tbody>\n";
    // A table without rows gets one row whose single cell spans every header column and shows
    // emptyText.
    if (table.rows.empty())
        body_ += "<tr><td colspan=\"" + std::to_string(table.header.size()) + "\">" + EscapeHtml(table.emptyText) +
                 "</td></tr>\n";
    for (const auto& row : table.rows) {
        body_ += "<tr>";
        for (const auto& cell : row) body_ += Cell(cell);
        body_ += "</tr>\n";
    }
    body_ += "</tbody>\n</table>\n";
}

void HtmlDocument::Figures(const std::vector<HtmlFigure>& figures) {
    body_ += "<div class=\"figures\">\n";
    for (const auto& figure : figures) {
        body_ += "<figure><img src=\"" + EscapeHtml(figure.imageUri) + "\" alt=\"" + EscapeHtml(figure.alt) + "\">";
        if (!figure.caption.empty()) body_ += "<figcaption>" + EscapeHtml(figure.caption) + "</figcaption>";
        body_ += "</figure>\n";
    }
    body_ += "</div>\n";
}

// The page is put together anew on each call and body_ is left as it is, which is why the document
// can still be built on afterwards.
std::string HtmlDocument::Html() const {
    return "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n<title>" + EscapeHtml(title_) +
           "</title>\n<style>" + std::string(kStyle) + "</style>\n</head>\n<body>\n" + body_ + "</body>\n</html>\n";
}

}  // namespace report
