/*
 * Shows progress in one of two ways: a bar rewritten in place after a carriage return, with at
 * least 50 ms between draws, or one line each time another tenth is done. Finish ends the bar's
 * line only if a bar was drawn.
 */
#include "eval/progress_bar.h"

#include <algorithm>

namespace halvard::eval {

std::string ProgressBar::Line(int done, int total, int width) {
    total = std::max(total, 1);
    done = std::clamp(done, 0, total);
    // The product is taken in long long so that width times done cannot overflow. With width 40,
    // done 3 and total 8 this gives 15 '#', 25 '.' and 37 %.
    const int filled = static_cast<int>(static_cast<long long>(width) * done / total);
    const int percent = static_cast<int>(100LL * done / total);
    return "[" + std::string(static_cast<size_t>(filled), '#') + std::string(static_cast<size_t>(width - filled), '.') + "] " +
           std::to_string(percent) + " %";
}

void ProgressBar::Update(int done, int total) {
    if (!out_) return;
    if (terminal_) {
        // At most 20 redraws a second, and always the last one.
        const auto now = std::chrono::steady_clock::now();
        if (done < total && drawn_ && now - lastDraw_ < std::chrono::milliseconds(50)) return;
        lastDraw_ = now;
        drawn_ = true;
        std::fprintf(out_, "\r%s", Line(done, total, 40).c_str());
        std::fflush(out_);
        return;
    }
    const int tenth = total > 0 ? static_cast<int>(10LL * done / total) : 10;
    if (tenth <= lastTenth_) return;
    lastTenth_ = tenth;
    std::fprintf(out_, "halvard-eval: %d %% done\n", tenth * 10);
}

void ProgressBar::Finish() {
    if (out_ && terminal_ && drawn_) {
        std::fputc('\n', out_);
        std::fflush(out_);
    }
}

}  // namespace halvard::eval
