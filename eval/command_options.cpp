/*
 * Turns a parsed command line into evaluation options, loading images through ReadGreyImage at the
 * command's dpi.
 */
#include "eval/command_options.h"

#include "eval/image_file.h"

namespace halvard::eval {

EvalOptions EvalOptionsFor(const EvalCommand& command) {
    EvalOptions options;
    options.load = [dpi = command.dpi](const std::filesystem::path& path) { return ReadGreyImage(path, dpi); };
    options.libfprint = command.libfprint;
    options.allImpostors = command.allImpostors;
    // Zero, meaning no --libfprint-workers was given, leaves the options' own worker count in
    // place.
    if (command.libfprintWorkers > 0) options.libfprintWorkers = command.libfprintWorkers;
    options.libfprintProtocol = {command.libfprintFingers, command.libfprintImpostors, command.libfprintFull};
    return options;
}

}  // namespace halvard::eval
