// Building blocks of a self-contained HTML report: escaping, data URIs for
// embedded pictures, and a document of headings, facts, tables and figures
// with its own style sheet. The page needs no network and no script.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace report {

// Text as HTML shows it: & < > " ' replaced by entities. Expects UTF-8.
std::string EscapeHtml(std::string_view text);
// Latin-1 bytes (the control texts of the pages, user names) as UTF-8.
std::string Latin1ToUtf8(std::string_view latin1);
// Standard base64 with padding.
std::string Base64(std::span<const std::uint8_t> bytes);
// "data:<mime>;base64,...": a picture or file carried inside the page.
std::string DataUri(std::string_view mime, std::span<const std::uint8_t> bytes);

// One cell of a table: text, or a picture (a data URI) with its text alternative.
struct HtmlCell {
    std::string text;      // UTF-8, escaped when written
    std::string imageUri;  // empty: a text cell
    bool numeric = false;  // right-aligned
};

struct HtmlTable {
    std::string caption;
    std::vector<std::string> header;
    std::vector<std::vector<HtmlCell>> rows;
    std::string emptyText = "none";  // shown instead of an empty body
};

// A picture with its caption; alt says what it shows for those who cannot see it.
struct HtmlFigure {
    std::string imageUri;
    std::string alt;
    std::string caption;
};

// A whole report page, built top to bottom. Every text argument is UTF-8
// and is escaped; nothing a caller passes can add markup.
class HtmlDocument {
public:
    explicit HtmlDocument(std::string_view title);

    void Heading(std::string_view text, int level = 2);
    void Paragraph(std::string_view text);
    // A list of labelled facts (module, device, time span, ...).
    void Facts(const std::vector<std::pair<std::string, std::string>>& facts);
    void Table(const HtmlTable& table);
    // Figures side by side, wrapping to the page's width.
    void Figures(const std::vector<HtmlFigure>& figures);

    // The finished page; the document can be built on afterwards.
    std::string Html() const;

private:
    std::string title_;
    std::string body_;
};

}  // namespace report
