// halvard-eval's options: what each gives, and the usage errors.
#include "eval/eval_command_line.h"
#include "eval/progress_bar.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace halvard::eval {
namespace {

// A folder alone gives the defaults: 500 dpi, libfprint on with 5 impostors, not full, all
// impostor pairs, and 0 workers.
TEST(EvalCommandLineTest, OptionsAndDefaults) {
    const auto plain = ParseEvalCommandLine({"sets/db1"});
    ASSERT_TRUE(std::holds_alternative<EvalCommand>(plain));
    const auto& p = std::get<EvalCommand>(plain);
    EXPECT_EQ(p.folder, "sets/db1");
    EXPECT_EQ(p.dpi, 500);
    EXPECT_TRUE(p.libfprint);
    EXPECT_EQ(p.libfprintImpostors, 5);
    EXPECT_FALSE(p.libfprintFull);
    EXPECT_TRUE(p.allImpostors);
    EXPECT_EQ(p.libfprintWorkers, 0);  // one per core

    // "all" for impostors parses to -1, and --fvc-impostors clears allImpostors.
    const auto all = ParseEvalCommandLine({"--dpi", "569", "--csv", "s.csv", "--html", "r.html", "--libfprint-fingers", "20",
                                           "--libfprint-impostors", "all", "--fvc-impostors", "--libfprint-workers", "3", "db"});
    ASSERT_TRUE(std::holds_alternative<EvalCommand>(all));
    const auto& a = std::get<EvalCommand>(all);
    EXPECT_EQ(a.dpi, 569);
    EXPECT_EQ(a.csvPath, "s.csv");
    EXPECT_EQ(a.htmlPath, "r.html");
    EXPECT_EQ(a.libfprintFingers, 20);
    EXPECT_EQ(a.libfprintImpostors, -1);
    EXPECT_FALSE(a.allImpostors);
    EXPECT_EQ(a.libfprintWorkers, 3);
    // With --all-impostors given after --fvc-impostors, allImpostors ends up true.
    EXPECT_TRUE(std::get<EvalCommand>(ParseEvalCommandLine({"--fvc-impostors", "--all-impostors", "db"})).allImpostors);

    // Options are accepted after the folder too.
    const auto full = ParseEvalCommandLine({"db", "--libfprint-full"});
    ASSERT_TRUE(std::holds_alternative<EvalCommand>(full));
    EXPECT_TRUE(std::get<EvalCommand>(full).libfprintFull);
    EXPECT_FALSE(std::get<EvalCommand>(ParseEvalCommandLine({"--no-libfprint", "db"})).libfprint);

    // --help wins even with a folder given, and --version needs no folder.
    EXPECT_EQ(std::get<EvalInfo>(ParseEvalCommandLine({"db", "--help"})), EvalInfo::Help);
    EXPECT_EQ(std::get<EvalInfo>(ParseEvalCommandLine({"--version"})), EvalInfo::Version);
}

TEST(EvalCommandLineTest, UsageErrors) {
    // Each must give a UsageError with a message; a worker count of 0 is refused though 0 is the
    // parsed default, and -1 for impostors is refused though "all" parses to -1.
    const std::vector<std::vector<std::string>> cases{
        {},                                 // no folder
        {"a", "b"},                         // two folders
        {"--dpi", "fast", "db"},            // not a number
        {"--dpi", "0", "db"},               // out of range
        {"db", "--dpi"},                    // value missing
        {"--libfprint-fingers", "2.5", "db"},
        {"--libfprint-impostors", "-1", "db"},
        {"--libfprint-workers", "0", "db"},
        {"--libfprint-workers", "db"},
        {"--csv", "", "db"},
        {"--frobnicate", "db"},
    };
    for (const auto& args : cases) {
        const auto parsed = ParseEvalCommandLine(args);
        // The first argument names the failing case.
        ASSERT_TRUE(std::holds_alternative<UsageError>(parsed)) << (args.empty() ? "(none)" : args.front());
        EXPECT_FALSE(std::get<UsageError>(parsed).message.empty());
    }
}

// Off a terminal the progress is a line every tenth of the way, never more.
TEST(ProgressBarTest, LinesOffATerminalAndTheBar) {
    char* text = nullptr;
    size_t size = 0;
    // open_memstream gathers the output in a buffer that is valid only after fclose and is then
    // freed by the caller.
    std::FILE* out = ::open_memstream(&text, &size);
    ASSERT_NE(out, nullptr);
    // false selects the off-terminal line output checked below.
    ProgressBar bar(out, false);
    // 201 updates from 0 to 200 of 200 give ten lines in all, the first at 10 % and one of them at
    // 100 %.
    for (int done = 0; done <= 200; ++done) bar.Update(done, 200);
    bar.Finish();
    std::fclose(out);
    const std::string lines(text, size);
    std::free(text);
    EXPECT_EQ(lines.substr(0, lines.find('\n')), "halvard-eval: 10 % done");
    EXPECT_EQ(std::count(lines.begin(), lines.end(), '\n'), 10);
    EXPECT_NE(lines.find("100 % done"), std::string::npos);

    // Line(done, total, width): 1 of 4 over 8 cells fills 2, a done count above the total shows a
    // full bar at 100 %, and a total of 0 gives an empty bar at 0 %.
    EXPECT_EQ(ProgressBar::Line(1, 4, 8), "[##......] 25 %");
    EXPECT_EQ(ProgressBar::Line(9, 4, 4), "[####] 100 %");
    EXPECT_EQ(ProgressBar::Line(0, 0, 4), "[....] 0 %");
}

}  // namespace
}  // namespace halvard::eval
