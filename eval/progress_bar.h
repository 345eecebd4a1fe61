// The run's progress on standard error: a bar redrawn in place on a terminal,
// a line every tenth of the way otherwise (a log file gets a few lines, not a
// stream of carriage returns).
#pragma once

#include <chrono>
#include <cstdio>
#include <string>

namespace halvard::eval {

class ProgressBar {
public:
    ProgressBar(std::FILE* out, bool terminal) : out_(out), terminal_(terminal) {}
    void Update(int done, int total);
    void Finish();  // ends the bar's line

    // The bar's text for a width of `width` characters between the brackets.
    static std::string Line(int done, int total, int width);

private:
    std::FILE* out_;
    bool terminal_;
    int lastTenth_ = 0;
    bool drawn_ = false;
    std::chrono::steady_clock::time_point lastDraw_{};
};

}  // namespace halvard::eval
