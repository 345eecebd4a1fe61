// Ends the application the way closing its windows does when the session or
// a terminal asks it to (SIGTERM at logout, SIGINT from Ctrl+C, SIGHUP): the
// pages stop their loops and the process exits normally. A second signal
// while that runs ends the process at once, as it would have without this.
#pragma once

#include <QObject>
#include <array>
#include <csignal>
#include <functional>
#include <memory>

class QSocketNotifier;

namespace platform::qt {

class TerminationSignals : public QObject {
public:
    // closeWindows runs on the GUI thread after the first of the signals and
    // says whether it found a window to close; it is retried until it does.
    explicit TerminationSignals(std::function<bool()> closeWindows);
    ~TerminationSignals() override;
    TerminationSignals(const TerminationSignals&) = delete;
    TerminationSignals& operator=(const TerminationSignals&) = delete;

    static constexpr std::array<int, 3> kSignals{SIGTERM, SIGINT, SIGHUP};

private:
    void Deliver();
    void Close();

    std::function<bool()> onSignal_;
    std::array<int, 2> pipe_{-1, -1};  // the handler writes [1], the GUI thread reads [0]
    std::unique_ptr<QSocketNotifier> notifier_;
    std::array<struct sigaction, kSignals.size()> previous_{};
    bool delivered_ = false;
};

}  // namespace platform::qt
