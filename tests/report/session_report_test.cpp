// The report writer: the capture table in HTML and CSV, the enrollment and
// identification tables, pictures by capture number, and writing both files
// so that a failure names the file and the reason and replaces nothing.
#include <gtest/gtest.h>

#include <sys/mount.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "report/session_report.h"

namespace {

// Reads the whole file as raw bytes, so CRLF line ends and non-ASCII text come back unchanged; a
// file that cannot be opened gives an empty string.
std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::size_t Count(const std::string& text, const std::string& what) {
    std::size_t n = 0;
    // The search moves on by one character after each hit, so overlapping matches are also
    // counted.
    for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

// A device header: two descriptive names, the page name, a start time and eight verdict texts,
// where verdict 0 shows as "Normal state" and verdict 1 as "too fast".
report::ReportHeader Header() {
    return {"simulated sensor", "simulated area sensor", "KV560", report::Clock::now(),
            {"Normal state", "too fast", "too slow", "too right", "too left", "quality is bad", "too short", "have water"}};
}

// A small session that covers each kind of row: a saved capture with a thumbnail, a copy with
// verdict 1 and no file, a failure, one failed enrollment with a refusal, and one identification
// whose name has angle brackets that the HTML must escape.
report::SessionSnapshot Session() {
    report::SessionRecord record;
    report::CaptureEntry saved;
    saved.time = report::Clock::now();
    saved.frameRate = 250;
    saved.swipeSpeed = 10.0f;
    // The figures come back in the CSV in this order: 256, 360, 13.0, 18.3, quality 78, 41
    // minutiae, 0.62 as 62, 147.5, 60, 200, 0.71 and stuck row 3.
    saved.checks = {256, 360, 13.0, 18.3, 0.62, 147.5, 60, 200, 0.71, 41, {3}, {}, 78};
    saved.savedBitmap = "0005.bmp";
    record.AddCapture(saved, report::Thumbnail{1, 1, {128}});
    report::CaptureEntry fast = saved;
    fast.verdict = 1;
    fast.savedBitmap.clear();
    record.AddCapture(fast);
    report::CaptureEntry failed;
    failed.failure = "0xFFFFF9F2(-1550)";
    record.AddCapture(failed);

    record.BeginEnrollment(23);
    record.AddRefusal({"EnrollType= 23, Ret= 0xFFFFF9F9(-1543)", "the captures do not agree"});
    record.EndEnrollment(false, "ended by a failed capture: GetImage Error 0xFFFFF9F2(-1550)");
    report::Identification id;
    id.recordsTried = 2;
    id.scores = {12, 97};
    id.bestScore = 97;
    id.matched = true;
    id.matchedName = "<J\xF6rg>";
    record.AddIdentification(id);
    return record.Snapshot();
}

TEST(SessionReport, HtmlHoldsFactsTablesAndPicturesOfTheSession) {
    report::ReportPictures pictures;
    // A chart is given by its data URI, its alt text and its title; thumbnails are given by
    // capture number, so only capture 1 gets one.
    pictures.charts.push_back({"data:image/png;base64,Q0hBUlQ=", "quality over the session", "Quality"});
    pictures.thumbnails[1] = "data:image/png;base64,VEhVTUI=";
    // The CSV name passed here is the one the report links to, as the last expected text shows.
    const std::string html = report::SessionHtml(Session(), Header(), pictures, "report.csv");

    for (const char* expected :
         {"<dd>simulated sensor</dd>", "<dd>KV560</dd>", "<dd>3 (2 with an image, 1 failed, 1 saved)</dd>",
          "<td>Normal state</td>", "<td>too fast</td>", "<td>failed: 0xFFFFF9F2(-1550)</td>",
          "<td class=\"n\">78</td>", "<td>stuck rows 3</td>", "<td>0005.bmp</td>",
          // pairs the CSV keeps in two columns share a cell, so that the table fits a screen
          "<th>size px</th>", "<td class=\"n\">256 x 360</td>", "<td class=\"n\">60 / 200</td>",
          "<img src=\"data:image/png;base64,VEhVTUI=\" alt=\"saved image 0005.bmp\">",
          "<img src=\"data:image/png;base64,Q0hBUlQ=\" alt=\"quality over the session\">",
          "EnrollType= 23, Ret= 0xFFFFF9F9(-1543) (the captures do not agree)",
          "ended by a failed capture", "<td>12 97</td>", "matched &lt;J\xC3\xB6rg&gt;", "report.csv"})
        EXPECT_NE(html.find(expected), std::string::npos) << expected;
    // Exactly two pictures, the chart and the thumbnail of capture 1, so captures without a
    // thumbnail get no empty img tag.
    EXPECT_EQ(Count(html, "<img "), 2u);
}

TEST(SessionReport, CsvHasTheTablesColumnsAndOneRowPerCapture) {
    const std::string csv = report::CaptureCsv(Session(), Header());
    // One header line and one line for each of the three captures, each ending in CRLF.
    EXPECT_EQ(Count(csv, "\r\n"), 4u);
    const std::string header = csv.substr(0, csv.find("\r\n"));
    // The header has one name for each capture column, so it has one comma fewer than there are
    // columns.
    EXPECT_EQ(Count(header, ","), report::CaptureColumns().size() - 1);
    // The first capture's row, from the "capture" kind to the saved file name; 0.62 is written as
    // 62 and the stuck row is written out as text.
    EXPECT_NE(csv.find(",capture,0,Normal state,250,10.0,256,360,13.0,18.3,78,41,62,147.5,60,200,0.71,stuck rows 3,0005.bmp\r\n"),
              std::string::npos)
        << csv;
    EXPECT_NE(csv.find(",failed: 0xFFFFF9F2(-1550),"), std::string::npos);
}

TEST(SessionReport, ImagesTheChecksLetGoShowTheirSizeAndAreCountedApart) {
    report::SessionRecord record;
    report::CaptureEntry checked;
    checked.frameRate = 1100;
    checked.checks = {256, 360, 13.0, 18.3, 0.62, 147.5, 60, 200, 0.71, 41, {}, {}, 80};
    // Two captures with the same size and frame rate; the second is marked unchecked, with quality
    // and the other figures zero and 39 minutiae.
    record.AddCapture(checked);
    report::CaptureEntry letGo = checked;
    letGo.checks = {256, 360, 13.0, 18.3, 0, 0, 0, 0, 0, 39, {}, {}, 0};
    letGo.checked = false;
    record.AddCapture(letGo);
    const auto session = record.Snapshot();

    const std::string html = report::SessionHtml(session, Header(), {}, "");
    EXPECT_NE(html.find("<dt>Images not checked</dt><dd>1 (the sensor delivered images faster than the checks ran"),
              std::string::npos);
    // The mean is taken over checked images only: 80.0 rather than (80 + 0) / 2 = 40.0.
    EXPECT_NE(html.find("<dt>Mean quality</dt><dd>80.0</dd>"), std::string::npos);  // the checked image alone
    const std::string csv = report::CaptureCsv(session, Header());
    // An unchecked row keeps the size, the two figures after it and its minutiae, leaves the other
    // figures empty, and says "not checked" in the remarks column.
    EXPECT_NE(csv.find(",256,360,13.0,18.3,,39,,,,,,not checked,\r\n"), std::string::npos) << csv;
    // CaptureCells gives one cell for each column for an unchecked row too, so the HTML and CSV
    // tables stay aligned.
    EXPECT_EQ(report::CaptureCells(session.captures[1], Header()).size(), report::CaptureColumns().size());
}

TEST(SessionReport, CsvFieldsQuoteSeparatorsAndKeepFormulasAsText) {
    struct Case { std::string in, out; };
    // Fields with a comma, a quote or a line break are quoted, with inner quotes doubled; a field
    // starting with =, @ or a non-numeric - gets a leading apostrophe so a spreadsheet takes it as
    // text, while "-1550" stays a number.
    for (const auto& [in, out] : std::vector<Case>{{"plain", "plain"},
                                                   {"a,b", "\"a,b\""},
                                                   {"say \"hi\"", "\"say \"\"hi\"\"\""},
                                                   {"two\nlines", "\"two\nlines\""},
                                                   {"=HYPERLINK(\"x\")", "\"'=HYPERLINK(\"\"x\"\")\""},
                                                   {"@SUM(A1)", "'@SUM(A1)"},
                                                   {"-1550", "-1550"},
                                                   {"-x", "'-x"},
                                                   {"", ""}})
        EXPECT_EQ(report::CsvField(in), out) << in;
}

TEST(SessionReport, WritesTheReportAndItsCsvBesideIt) {
    // The folder name includes the process id, so test runs at the same time do not share files.
    const auto dir = std::filesystem::temp_directory_path() / ("report_test_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    { std::ofstream(dir / "run.html") << "an older and much longer report that must go entirely"; }
    // std::nullopt means success: both files were written.
    EXPECT_EQ(report::WriteReportFiles(dir / "run.html", "<html>new</html>", "a,b\r\n"), std::nullopt);
    // The older, longer file is replaced as a whole, with none of its text left after the new
    // content.
    EXPECT_EQ(ReadFile(dir / "run.html"), "<html>new</html>");
    EXPECT_EQ(ReadFile(dir / "run.csv"), "a,b\r\n");
    // The CSV path is the report path with .csv: run.html becomes run.csv, and a name without an
    // extension gets .csv added.
    EXPECT_EQ(report::CsvPathBeside("/x/report"), "/x/report.csv");
    std::filesystem::remove_all(dir);
}

// A folder of its own file system for a failure case: a read-only one, or one
// of a few kilobytes that fills up. Needs root (then a real file system
// refuses); otherwise the test is skipped.
class SmallFileSystem {
public:
    // Mounts a 16 KiB tmpfs on the folder; with "ro" it writes old.html and old.csv first and
    // remounts it read-only, and any other option leaves it writable; mounted_ is false if either
    // mount fails.
    SmallFileSystem(const std::filesystem::path& dir, const char* options) : dir_(dir) {
        std::filesystem::create_directories(dir_);
        mounted_ = ::mount("tmpfs", dir_.c_str(), "tmpfs", 0, "size=16k") == 0;
        if (mounted_ && std::string(options) == "ro") {
            { std::ofstream(dir_ / "old.html") << "old report"; }
            { std::ofstream(dir_ / "old.csv") << "old table"; }
            mounted_ = ::mount("tmpfs", dir_.c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY, "size=16k") == 0;
        }
    }
    // The unmount result is not checked; removing the folder afterwards also clears it when
    // nothing was mounted.
    ~SmallFileSystem() {
        ::umount(dir_.c_str());
        std::filesystem::remove_all(dir_);
    }
    bool Mounted() const { return mounted_; }

private:
    std::filesystem::path dir_;
    bool mounted_ = false;
};

TEST(SessionReport, AWriteFailureNamesTheFileAndTheReasonAndReplacesNothing) {
    // An empty path gets its own message rather than an error from the file system.
    EXPECT_EQ(report::WriteReportFiles("", "x", "y"), "The report was not saved: no file name was given.");
    const auto missing = report::WriteReportFiles("/nonexistent-folder/r.html", "x", "y");
    ASSERT_TRUE(missing);
    // For a missing folder, the message names the CSV path and the system's reason.
    EXPECT_NE(missing->find("/nonexistent-folder/r.csv: No such file or directory"), std::string::npos) << *missing;

    const auto base = std::filesystem::temp_directory_path() / ("report_fs_" + std::to_string(::getpid()));
    {
        SmallFileSystem readOnly(base / "ro", "ro");
        // Without root the first mount fails, and the whole test is skipped, including the
        // disk-full case.
        if (!readOnly.Mounted()) GTEST_SKIP() << "mounting a file system needs root";
        // Writing onto the existing old.html in a read-only folder must fail and leave both old
        // files exactly as they were.
        const auto message = report::WriteReportFiles(base / "ro" / "old.html", "new", "new");
        ASSERT_TRUE(message);
        EXPECT_NE(message->find((base / "ro" / "old.csv").string() + ": Read-only file system"), std::string::npos)
            << *message;
        EXPECT_EQ(ReadFile(base / "ro" / "old.html"), "old report");
        EXPECT_EQ(ReadFile(base / "ro" / "old.csv"), "old table");
    }
    {
        SmallFileSystem full(base / "full", "rw");
        // If mounting the read-only folder worked, this mount must work too, so a failure here is
        // a real error.
        ASSERT_TRUE(full.Mounted());
        // 64 KiB cannot fit on a 16 KiB file system, while the CSV of a few bytes can.
        const std::string big(64 * 1024, 'x');
        // The small CSV fits, the report does not: the message says where the table went.
        const auto message = report::WriteReportFiles(base / "full" / "r.html", big, "a,b\r\n");
        ASSERT_TRUE(message);
        EXPECT_NE(message->find((base / "full" / "r.html").string() + ": No space left on device"), std::string::npos)
            << *message;
        EXPECT_NE(message->find("capture table was written to"), std::string::npos) << *message;
        // The failed report does not exist at all, not even as a partly written file.
        EXPECT_FALSE(std::filesystem::exists(base / "full" / "r.html"));
        // Only the CSV is left in the folder, so any temporary file for the report was removed
        // after the write failed.
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(base / "full"), {}), 1);  // no temporary file left
    }
    std::filesystem::remove_all(base);
}

}  // namespace
