// Saving the output log: the file holds the log's exact bytes; a failure is a
// message naming the file and the reason, and changes neither the log nor an
// existing file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include <unistd.h>

#include "pages/save_log.h"
#include "resources/resource_ids.h"
#include "tests/support/page_fixture.h"

namespace {

using testing_support::PageFixture;

// Reads the file in binary mode so CR, LF and bytes above 0x7F compare unchanged; a missing file
// gives an empty string.
std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The log mixes CRLF, a lone LF, a lone CR, a trailing space and two high bytes, so any newline
// translation or text-mode write would show as a mismatch.
TEST(SaveLog, TheFileHoldsTheLogsBytesAndReplacesAnOlderOne) {
    testing_support::ScopedWorkingDirectory cwd;
    PageFixture f(pages::PageKind::KV560);
    f.Open();
    f.page->AppendLog("OK\r\nlone\nreturn\rend \xe9\xff");
    const std::string log = f.Log();
    { std::ofstream("report.txt") << "an older, longer report that must go entirely\n"; }
    // SaveLog returns nullopt on success. The older file is longer than the log, so a tail left
    // behind would fail the byte comparison below.
    EXPECT_EQ(pages::SaveLog(*f.page, "report.txt"), std::nullopt);
    EXPECT_EQ(ReadFile("report.txt"), log);
    EXPECT_EQ(f.Log(), log);
}

TEST(SaveLog, AFailureNamesTheFileAndTheReasonAndKeepsEverything) {
    testing_support::ScopedWorkingDirectory cwd;
    PageFixture f(pages::PageKind::KV560);
    f.Open();
    const std::string log = f.Log();
    std::filesystem::create_directory("reports");
    { std::ofstream("reports/kept.txt") << "kept"; }
    // Read and search without write: the file can be found but not replaced, so this case fails on
    // permission.
    std::filesystem::permissions("reports", std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    struct Case {
        std::filesystem::path path;
        std::string reason;
    };
    const bool root = ::geteuid() == 0;  // root writes anywhere: only the missing folder fails then
    const Case cases[] = {{"missing/log.txt", "No such file or directory"},
                          {"reports/kept.txt", root ? "" : "Permission denied"},
                          {"", "no file name"}};
    for (const Case& c : cases) {
        // As root the permission case has an empty reason and is skipped, leaving only the missing
        // folder and the empty name.
        if (c.reason.empty()) continue;
        const auto message = pages::SaveLog(*f.page, c.path);
        ASSERT_TRUE(message.has_value()) << c.path;
        EXPECT_NE(message->find(c.path.string()), std::string::npos) << *message;
        EXPECT_NE(message->find(c.reason), std::string::npos) << *message;
        EXPECT_EQ(f.Log(), log);
    }
    // Owner permissions come back first; the check then shows the failed save left the existing
    // file's contents as they were.
    std::filesystem::permissions("reports", std::filesystem::perms::owner_all);
    EXPECT_EQ(ReadFile("reports/kept.txt"), "kept");
}

}  // namespace
