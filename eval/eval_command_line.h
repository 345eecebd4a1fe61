// halvard-eval's command line.
#pragma once

#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace halvard::eval {

struct EvalCommand {
    std::string folder;
    double dpi = 500;
    std::string csvPath = "halvard-eval.csv";
    std::string htmlPath = "halvard-eval.html";
    bool libfprint = true;
    bool allImpostors = true;     // every two impressions of different fingers; false: FVC's first impressions only
    int libfprintWorkers = 0;     // processes for libfprint's matcher; 0: one per core
    int libfprintFingers = -1;    // -1: all
    int libfprintImpostors = 5;   // -1: all
    bool libfprintFull = false;
};

enum class EvalInfo { Help, Version };

struct UsageError {
    std::string message;
};

using ParsedEvalCommand = std::variant<EvalCommand, EvalInfo, UsageError>;

ParsedEvalCommand ParseEvalCommandLine(const std::vector<std::string>& args);

std::string EvalUsage();     // one line
std::string EvalHelpText();  // --help

}  // namespace halvard::eval
