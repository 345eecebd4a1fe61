// The HTML building blocks: nothing a caller passes becomes markup, pictures
// travel as data URIs, and the page stands alone.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "report/html.h"

namespace {

TEST(ReportHtml, EscapesEveryCharacterThatCouldBecomeMarkup) {
    // Each of <, >, ", & and ' is replaced by its entity.
    EXPECT_EQ(report::EscapeHtml("<b>\"Tom\" & 'Jerry'</b>"),
              "&lt;b&gt;&quot;Tom&quot; &amp; &#39;Jerry&#39;&lt;/b&gt;");
    // Non-ASCII text and % pass through unchanged; only markup characters are escaped.
    EXPECT_EQ(report::EscapeHtml("0005.bmp · 62 %"), "0005.bmp · 62 %");
}

TEST(ReportHtml, Latin1NamesBecomeUtf8) {
    // The Latin-1 bytes 0xF6 and 0xB7 each become a two-byte UTF-8 sequence, while ASCII stays as
    // it is.
    EXPECT_EQ(report::Latin1ToUtf8("J\xF6rg \xB7 AAA"), "J\xC3\xB6rg \xC2\xB7 AAA");
}

TEST(ReportHtml, Base64MatchesTheStandardForEveryTailLength) {
    struct Case { std::string in, out; };
    // Inputs of 1, 2 and 3 bytes cover two, one and no padding characters. The last case is built
    // with an explicit length so that its zero byte is kept.
    for (const auto& [in, out] : std::vector<Case>{{"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"},
                                                   {"foobar", "Zm9vYmFy"}, {std::string("\xFF\xFE\x00", 3), "//4A"}}) {
        const std::vector<std::uint8_t> bytes(in.begin(), in.end());
        EXPECT_EQ(report::Base64(bytes), out) << in;
    }
    const std::vector<std::uint8_t> png{0x89, 'P', 'N', 'G'};
    // The four bytes encode to one full group and one padded group after the media type prefix.
    EXPECT_EQ(report::DataUri("image/png", png), "data:image/png;base64,iVBORw==");
}

TEST(ReportHtml, DocumentEscapesCallerTextInEveryBlock) {
    report::HtmlDocument document("Session <1>");
    document.Facts({{"Module", "a&b"}});
    report::HtmlTable table;
    table.caption = "Captures";
    table.header = {"name", "quality"};
    // The true flag on the second cell is what produces the class="n" cell checked below.
    table.rows.push_back({{"<script>alert(1)</script>"}, {"78", "", true}});
    // The second value becomes the img src and the first its escaped alt text.
    table.rows.push_back({{"thumb \"x\"", "data:image/png;base64,AAAA"}, {"1", "", true}});
    document.Table(table);
    document.Figures({{"data:image/png;base64,BBBB", "quality <over> time", "Quality"}});
    const std::string html = document.Html();

    EXPECT_EQ(html.find("<script>"), std::string::npos);
    EXPECT_NE(html.find("<title>Session &lt;1&gt;</title>"), std::string::npos);
    EXPECT_NE(html.find("<dd>a&amp;b</dd>"), std::string::npos);
    EXPECT_NE(html.find("&lt;script&gt;alert(1)&lt;/script&gt;"), std::string::npos);
    EXPECT_NE(html.find("<td class=\"n\">78</td>"), std::string::npos);
    EXPECT_NE(html.find("<img src=\"data:image/png;base64,AAAA\" alt=\"thumb &quot;x&quot;\">"), std::string::npos);
    EXPECT_NE(html.find("alt=\"quality &lt;over&gt; time\""), std::string::npos);
    // Self-contained: nothing is fetched from elsewhere.
    EXPECT_EQ(html.find("http"), std::string::npos);
    EXPECT_EQ(html.find("<link"), std::string::npos);
}

TEST(ReportHtml, EmptyTableSaysSoAcrossItsColumns) {
    report::HtmlDocument document("t");
    report::HtmlTable table;
    table.header = {"a", "b", "c"};
    table.emptyText = "no identification yet";
    document.Table(table);
    // An empty table shows emptyText in one cell spanning all three header columns.
    EXPECT_NE(document.Html().find("<td colspan=\"3\">no identification yet</td>"), std::string::npos);
}

}  // namespace
