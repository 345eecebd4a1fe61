// halvard-eval DIR: error rates of a reader and its matcher over a folder of
// fingerprint images, libfprint's matcher beside it.
#include <unistd.h>

#include <QApplication>

#include <cstdlib>

#include <cstdio>
#include <string>
#include <vector>

#include "eval/command_options.h"
#include "eval/eval_command_line.h"
#include "eval/eval_output.h"
#include "eval/evaluation.h"
#include "eval/html_report.h"
#include "eval/progress_bar.h"
#include "eval/sample_set.h"

namespace {

using namespace halvard::eval;

// Exit status 2 marks a command-line error. Run returns 1 for a bad folder, an empty evaluation or
// an unwritten file.
int UsageFailure(const std::string& message) {
    std::fprintf(stderr, "halvard-eval: %s\n%s\nTry 'halvard-eval --help'.\n", message.c_str(), EvalUsage().c_str());
    return 2;
}

// Reports each file on stdout when written and on stderr when not, and returns whether it was
// written.
bool WriteOutput(const std::string& what, const std::string& path, const std::string& text) {
    const std::string failure = WriteTextFile(path, text);
    if (failure.empty()) {
        std::printf("%s: %s\n", what.c_str(), path.c_str());
        return true;
    }
    std::fprintf(stderr, "halvard-eval: %s: %s was not written: %s\n", what.c_str(), path.c_str(), failure.c_str());
    return false;
}

// The report's charts are drawn by Qt Charts, which needs an application
// object; a command-line tool draws them off screen. It is made only now, so
// that the evaluation runs without Qt's event machinery beside libfprint's.
std::string HtmlReportText(const EvaluationResult& result, const std::string& folder, char* argv0) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // QApplication keeps references to argc and argv, so they live in this frame until the
    // application object is destroyed on return.
    int argc = 1;
    char* argv[] = {argv0, nullptr};
    QApplication application(argc, argv);
    return HtmlReport(result, folder);
}

int Run(const EvalCommand& command, char* argv0) {
    namespace fs = std::filesystem;
    std::error_code error;
    if (!fs::is_directory(command.folder, error)) {
        std::fprintf(stderr, "halvard-eval: %s: not a folder\n", command.folder.c_str());
        return 1;
    }
    const SampleSet set = ScanSampleSet(command.folder);
    EvalOptions options = EvalOptionsFor(command);
    // The bar is told whether stderr is a terminal. Evaluate reports its progress through the
    // callback below.
    ProgressBar bar(stderr, ::isatty(STDERR_FILENO) != 0);
    options.progress = [&](int done, int total) { bar.Update(done, total); };
    const EvaluationResult result = Evaluate(set, options);
    bar.Finish();

    // Problems are printed even when the evaluation went ahead.
    for (const std::string& problem : result.problems) std::fprintf(stderr, "halvard-eval: %s\n", problem.c_str());
    if (!result.Evaluated()) {
        std::fprintf(stderr, "halvard-eval: %s: nothing to evaluate: no two usable impressions of one finger\n", command.folder.c_str());
        return 1;
    }
    std::fputs(SummaryText(result, command.folder).c_str(), stdout);
    bool written = WriteOutput("CSV", command.csvPath, ScoresCsv(result, command.folder));
    // WriteOutput comes before && written, so the HTML report is still written when the CSV
    // failed.
    written = WriteOutput("HTML report", command.htmlPath, HtmlReportText(result, command.folder, argv0)) && written;
    return written ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    // The program name is left out of the arguments.
    std::vector<std::string> args(argv + 1, argv + argc);
    const ParsedEvalCommand parsed = ParseEvalCommandLine(args);
    if (const auto* usage = std::get_if<UsageError>(&parsed)) return UsageFailure(usage->message);
    if (const auto* info = std::get_if<EvalInfo>(&parsed)) {
        if (*info == EvalInfo::Help) std::fputs(EvalHelpText().c_str(), stdout);
        else std::printf("halvard-eval %s\n", HALVARD_VERSION);
        return 0;
    }
    // Neither a usage error nor an info request, so the parse result holds an EvalCommand.
    return Run(std::get<EvalCommand>(parsed), argv[0]);
}
