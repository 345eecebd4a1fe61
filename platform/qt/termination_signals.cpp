#include "platform/qt/termination_signals.h"

#include <QSocketNotifier>
#include <QTimer>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace platform::qt {
namespace {

volatile std::sig_atomic_t g_writeEnd = -1;

// Only async-signal-safe calls: note the signal for the GUI thread, and let
// the next one take its default action.
extern "C" void OnTerminationSignal(int signal) {
    const int savedErrno = errno;
    const unsigned char byte = static_cast<unsigned char>(signal);
    if (g_writeEnd >= 0 && write(g_writeEnd, &byte, 1) < 0) {
        // The pipe is full: a signal is already waiting to be handled.
    }
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    sigaction(signal, &fallback, nullptr);
    errno = savedErrno;
}

}  // namespace

TerminationSignals::TerminationSignals(std::function<bool()> closeWindows) : onSignal_(std::move(closeWindows)) {
    if (pipe2(pipe_.data(), O_CLOEXEC | O_NONBLOCK) != 0) {
        std::perror("halvard: no pipe for termination signals");
        return;
    }
    g_writeEnd = pipe_[1];
    notifier_ = std::make_unique<QSocketNotifier>(pipe_[0], QSocketNotifier::Read);
    connect(notifier_.get(), &QSocketNotifier::activated, this, [this] { Deliver(); });
    struct sigaction action {};
    action.sa_handler = &OnTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (std::size_t i = 0; i < kSignals.size(); ++i) sigaction(kSignals[i], &action, &previous_[i]);
}

TerminationSignals::~TerminationSignals() {
    if (pipe_[0] < 0) return;
    for (std::size_t i = 0; i < kSignals.size(); ++i) sigaction(kSignals[i], &previous_[i], nullptr);
    g_writeEnd = -1;
    notifier_.reset();
    close(pipe_[0]);
    close(pipe_[1]);
}

void TerminationSignals::Deliver() {
    unsigned char drained[16];
    while (read(pipe_[0], drained, sizeof drained) > 0) {
    }
    if (delivered_) return;
    delivered_ = true;
    Close();
}

void TerminationSignals::Close() {
    // Between two windows (start-up dialog and main window) there is nothing to
    // close yet: try again shortly.
    if (!onSignal_ || onSignal_()) return;
    QTimer::singleShot(100, this, [this] { Close(); });
}

}  // namespace platform::qt
