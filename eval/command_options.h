// The evaluation a command line asks for, its images read with Qt's image
// readers: what halvard-eval runs, for anything that runs the same.
#pragma once

#include "eval/eval_command_line.h"
#include "eval/evaluation.h"

namespace halvard::eval {

EvalOptions EvalOptionsFor(const EvalCommand& command);

}  // namespace halvard::eval
