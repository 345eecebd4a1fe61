/*
 * Parses halvard-eval's arguments into an EvalCommand, a help or version request, or a usage error
 * with its message, and supplies the usage and help texts. Arguments are read left to right; an
 * option that takes a value consumes the next argument, and the first invalid argument ends the
 * parse. Exactly one folder is required.
 */
#include "eval/eval_command_line.h"

#include <charconv>
#include <cmath>

namespace halvard::eval {
namespace {

// Accepts a number only when from_chars consumes the whole text and the value is finite: "12abc",
// an empty text, "+5", " 5", "inf" and "nan" are all rejected.
std::optional<double> Number(const std::string& text) {
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) return std::nullopt;
    return value;
}

}  // namespace

std::string EvalUsage() {
    return "usage: halvard-eval [--dpi N] [--csv FILE] [--html FILE] [--fvc-impostors | --all-impostors]\n"
           "                    [--no-libfprint | --libfprint-workers N] [--libfprint-full]\n"
           "                    [--libfprint-fingers N] [--libfprint-impostors K|all] DIR";
}

std::string EvalHelpText() {
    return EvalUsage() + "\n\n"
           "Error rates of a fingerprint reader and Halvard's matcher over a folder of greyscale images,\n"
           "with libfprint's own matcher (bozorth3) measured beside it on the same pairs of images.\n\n"
           "DIR holds images named <finger>_<impression>.<ext> (as 12_3.tif), or one subfolder per finger.\n"
           "Images are BMP, PNG, PGM or TIFF, all of one size.\n\n"
           "Options:\n"
           "  --dpi N                 the images' resolution (default 500); they are scaled to 500 dpi\n"
           "  --csv FILE              every score as CSV (default halvard-eval.csv)\n"
           "  --html FILE             the report with the DET curves and score histograms (default halvard-eval.html)\n"
           "  --all-impostors         impostor pairs: every two impressions of different fingers (the default)\n"
           "  --fvc-impostors         impostor pairs: the first impressions of every two fingers only, as FVC\n"
           "                          counts them (fewer comparisons; no figures at low FMR)\n"
           "  --no-libfprint          leave libfprint's matcher out\n"
           "  --libfprint-workers N   processes libfprint's matcher runs in (default one per core, at most 8)\n"
           "  --libfprint-fingers N   libfprint's own enrollment: only the first N fingers (default all)\n"
           "  --libfprint-impostors K libfprint's own enrollment: compare each probe with K other fingers\n"
           "                          (default 5, or all)\n"
           "  --libfprint-full        libfprint's own enrollment: every impression it did not enroll is\n"
           "                          compared with every enrolled finger\n"
           "  --help                  this text\n"
           "  --version               the version\n\n"
           "Exit status: 0 when the set was evaluated, 1 when nothing could be evaluated or a report\n"
           "could not be written, 2 for a usage error.\n";
}

ParsedEvalCommand ParseEvalCommandLine(const std::vector<std::string>& args) {
    EvalCommand command;
    bool haveFolder = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // Advances i past the value, so the value is never read again as an option or a folder;
        // nullopt when the option is the last argument.
        const auto value = [&]() -> std::optional<std::string> {
            if (i + 1 >= args.size()) return std::nullopt;
            return args[++i];
        };
        // Returns at once, so arguments after --help are never checked, while an invalid argument
        // before it has already returned a usage error.
        if (arg == "--help" || arg == "-h") return EvalInfo::Help;
        if (arg == "--version") return EvalInfo::Version;
        if (arg == "--no-libfprint") {
            command.libfprint = false;
        } else if (arg == "--all-impostors" || arg == "--fvc-impostors") {
            // When both impostor options are given, the later one decides.
            command.allImpostors = arg == "--all-impostors";
        } else if (arg == "--libfprint-full") {
            command.libfprintFull = true;
            // -1 stands for all fingers; a later --libfprint-impostors N still replaces it.
            command.libfprintImpostors = -1;
        } else if (arg == "--libfprint-impostors" && i + 1 < args.size() && args[i + 1] == "all") {
            command.libfprintImpostors = -1;
            ++i;
        } else if (arg == "--dpi" || arg == "--csv" || arg == "--html" || arg == "--libfprint-fingers" || arg == "--libfprint-impostors" ||
                   arg == "--libfprint-workers") {
            const auto text = value();
            // Only a missing or empty value is rejected: "--csv --html" sets csvPath to "--html".
            if (!text || text->empty()) return UsageError{arg + " needs a value"};
            if (arg == "--csv") {
                command.csvPath = *text;
            } else if (arg == "--html") {
                command.htmlPath = *text;
            } else {
                const auto number = Number(*text);
                if (arg == "--dpi") {
                    // A fractional resolution such as 72.5 is accepted.
                    if (!number || *number < 50 || *number > 5000) return UsageError{"--dpi takes a resolution from 50 to 5000, not " + *text};
                    command.dpi = *number;
                } else if (arg == "--libfprint-workers") {
                    // "4.0" passes the whole-number check and becomes 4; "4.5" is rejected.
                    if (!number || *number < 1 || *number != std::floor(*number) || *number > 64)
                        return UsageError{"--libfprint-workers takes a number of processes from 1 to 64, not " + *text};
                    command.libfprintWorkers = static_cast<int>(*number);
                } else {
                    // Zero is accepted; the cap of 1e6 keeps the cast to int in range.
                    if (!number || *number < 0 || *number != std::floor(*number) || *number > 1e6)
                        return UsageError{arg + " takes a number of fingers, not " + *text};
                    (arg == "--libfprint-fingers" ? command.libfprintFingers : command.libfprintImpostors) = static_cast<int>(*number);
                }
            }
        } else if (arg.size() > 1 && arg[0] == '-') {
            // A lone "-" has size 1 and is therefore taken as the folder.
            return UsageError{"unknown option " + arg};
        } else if (haveFolder) {
            // A second folder is an error that names both.
            return UsageError{"one folder only (" + command.folder + " and " + arg + ")"};
        } else {
            command.folder = arg;
            haveFolder = true;
        }
    }
    // Options alone, without a folder, are a usage error.
    if (!haveFolder) return UsageError{"no folder of images given"};
    return command;
}

}  // namespace halvard::eval
