/*
 * Runs libfprint's matcher in a child process and talks to it over a Unix socket pair. The
 * constructor spawns the program with its end of the socket as standard input, and Start waits for
 * the greeting that says whether the device opened and how many enrollment stages it has. Enroll
 * and Identify each go through Exchange, which sends one frame and waits a bounded time for one
 * reply. Every failure on that path calls GiveUp, which clears ready_, records the reason and
 * kills the process, so later calls fail at once with that reason. Stop may come from another
 * thread; Close and the destructor end the process and reap it.
 */
#include "eval/libfprint_worker.h"

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <thread>
#include <utility>

// Handed to posix_spawn so the worker inherits this process's environment.
extern char** environ;

namespace halvard::eval {
namespace {

using namespace std::chrono_literals;

// The worker opens libfprint's device (libfprint waits up to 10 s for it).
constexpr auto kGreetingWait = 20s;
// One request: an enrollment reads a few images, an identification one image
// and compares it with a gallery (about 0.5 ms a stored print); libfprint's
// own wait for an image is 30 s.
constexpr auto kReplyWait = 120s;
// How long the destructor lets the worker end by itself after Close before it is killed.
constexpr auto kExitWait = 2s;

// Whether the socket has something to read within `limit`.
bool Readable(int fd, std::chrono::milliseconds limit) {
    pollfd p{fd, POLLIN, 0};
    // The remaining time is worked out again on each pass, so a poll interrupted by a signal
    // (EINTR) resumes with what is left rather than the full limit. A negative remainder is
    // clamped to 0, which makes poll return at once. Timeouts and other errors both give false.
    const auto until = std::chrono::steady_clock::now() + limit;
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
        const int n = ::poll(&p, 1, static_cast<int>(std::max<int64_t>(0, left.count())));
        if (n >= 0 || errno != EINTR) return n > 0;
    }
}

}  // namespace

std::filesystem::path FindLibfprintWorker(const std::filesystem::path& programFolder) {
    std::error_code error;
    // The folder beside the program is tried before the installed layout. A candidate must be a
    // regular file and executable; the error_code overload makes filesystem errors count as not
    // found instead of throwing.
    for (const auto& candidate : {programFolder / kLibfprintWorkerProgram, programFolder / ".." / "lib" / "halvard" / kLibfprintWorkerProgram})
        if (std::filesystem::is_regular_file(candidate, error) && ::access(candidate.c_str(), X_OK) == 0) return candidate.lexically_normal();
    return {};
}

std::filesystem::path FindLibfprintWorker() {
    std::error_code error;
    // On failure the empty path goes to the constructor, which reports the worker as not found.
    const auto program = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::filesystem::path{} : FindLibfprintWorker(program.parent_path());
}

LibfprintWorker::LibfprintWorker(const std::filesystem::path& program) {
    if (program.empty()) {
        failure_ = std::string("libfprint's worker program ") + kLibfprintWorkerProgram +
                   " was not found beside this program or in ../lib/halvard/";
        return;
    }
    int ends[2];
    // SOCK_CLOEXEC on both ends keeps them out of any other program this process starts.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) {
        failure_ = std::string("no socket for libfprint's worker: ") + std::strerror(errno);
        return;
    }
    // ends[0] stays here; ends[1] is closed below once the child has its copy.
    socket_ = ends[0];
    // The worker's end becomes its standard input (dup2 clears close-on-exec
    // there); everything else of this process stays out of it.
    posix_spawn_file_actions_t actions;
    ::posix_spawn_file_actions_init(&actions);
    ::posix_spawn_file_actions_adddup2(&actions, ends[1], STDIN_FILENO);
    posix_spawnattr_t attributes;
    ::posix_spawnattr_init(&attributes);
    // SIGPIPE goes back to its default in the child and the mask is emptied, so the worker does
    // not inherit this process's signal setup or the calling thread's blocked signals.
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    ::posix_spawnattr_setsigdefault(&attributes, &defaults);
    sigset_t none;
    sigemptyset(&none);
    ::posix_spawnattr_setsigmask(&attributes, &none);
    ::posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
    std::string path = program.string();
    char* argv[] = {path.data(), nullptr};
    // posix_spawn takes the path as given, with no PATH search. argv holds only the program name,
    // because the worker refuses any argument.
    const int spawned = ::posix_spawn(&pid_, path.c_str(), &actions, &attributes, argv, environ);
    ::posix_spawnattr_destroy(&attributes);
    ::posix_spawn_file_actions_destroy(&actions);
    ::close(ends[1]);
    // posix_spawn returns its error number rather than setting errno, hence strerror(spawned).
    // pid_ goes back to -1 so Start, Stop and the destructor leave the process alone.
    if (spawned != 0) {
        pid_ = -1;
        failure_ = "libfprint's worker " + path + " did not start: " + std::strerror(spawned);
    }
}

bool LibfprintWorker::Start() {
    if (pid_ <= 0 || socket_ < 0) return false;
    if (!Readable(socket_, kGreetingWait)) {
        // stopped_ is checked so that a Stop during the wait reads as "stopped", not as a timeout.
        GiveUp(stopped_ ? "stopped" : "libfprint's worker did not answer in time");
        return false;
    }
    const auto body = ReceiveFrame(socket_);
    const auto hello = body ? DecodeHello(*body) : std::nullopt;
    if (!hello) {
        GiveUp(stopped_ ? "stopped" : "libfprint's worker ended before it was ready");
        return false;
    }
    stages_ = hello->stages;
    failure_ = hello->failure;
    // Both the greeting's flag and a positive stage count are needed. The greeting's failure text
    // is kept even when the worker is ready.
    ready_ = hello->ready && stages_ > 0;
    if (!ready_ && failure_.empty()) failure_ = "libfprint's virtual image device has no enrollment stages";
    return Ready();
}

void LibfprintWorker::Close() {
    // std::exchange sets socket_ to -1, so a Close followed by the destructor closes the
    // descriptor only once.
    if (socket_ >= 0) ::close(std::exchange(socket_, -1));
}

LibfprintWorker::~LibfprintWorker() {
    // Without its socket the worker closes libfprint's device and ends.
    Close();
    if (pid_ <= 0) return;
    int status = 0;
    const auto until = std::chrono::steady_clock::now() + kExitWait;
    // Polls every 5 ms for up to kExitWait, then kills the worker and waits for it, so no zombie
    // is left.
    while (::waitpid(pid_, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() >= until) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, &status, 0);
            break;
        }
        std::this_thread::sleep_for(5ms);
    }
}

void LibfprintWorker::Stop() {
    // stopped_ is set first so a thread woken by the shutdown reports "stopped". shutdown, unlike
    // close, wakes a blocked poll or read while the descriptor stays valid for the thread still
    // using it.
    stopped_ = true;
    if (pid_ > 0) ::kill(pid_, SIGKILL);
    if (socket_ >= 0) ::shutdown(socket_, SHUT_RDWR);
}

void LibfprintWorker::GiveUp(std::string reason) {
    ready_ = false;
    failure_ = std::move(reason);
    // The process is killed but not reaped here; the destructor reaps it.
    if (pid_ > 0) ::kill(pid_, SIGKILL);
}

std::optional<MessageBody> LibfprintWorker::Exchange(const MessageBody& request) {
    if (stopped_) {
        failure_ = "stopped";
        return std::nullopt;
    }
    if (!Ready()) return std::nullopt;
    if (!SendFrame(socket_, request)) {
        GiveUp(stopped_ ? "stopped" : "libfprint's worker ended unexpectedly");
        return std::nullopt;
    }
    if (!Readable(socket_, kReplyWait)) {
        GiveUp("libfprint's worker did not answer in time");
        return std::nullopt;
    }
    const auto frame = ReceiveFrame(socket_);
    if (!frame) {
        GiveUp(stopped_ ? "stopped" : "libfprint's worker ended unexpectedly");
        return std::nullopt;
    }
    auto reply = DecodeReply(*frame);
    if (!reply) {
        GiveUp("libfprint's worker sent a damaged reply");
        return std::nullopt;
    }
    // heat_ is taken from every decoded reply, including one whose device then gave up.
    heat_ = reply->heat;
    // The answer stands; a device that gave up answers nothing more.
    if (!reply->deviceReady) GiveUp(reply->failure.empty() ? "libfprint's device failed" : reply->failure);
    return std::move(reply->payload);
}

LibfprintEnrollment LibfprintWorker::Enroll(std::span<const fprint::GreyImage> images) {
    if (const auto reply = Exchange(EncodeEnrollRequest(images))) {
        // More image reads than images given counts as damaged. Fewer is allowed, and the missing
        // ones count as unread.
        if (auto enrollment = DecodeEnrollment(*reply); enrollment && enrollment->images.size() <= images.size())
            return std::move(*enrollment);
        GiveUp("libfprint's worker sent a damaged reply");
    }
    LibfprintEnrollment failed;
    failed.failure = failure_;
    // The failed result holds one unread entry per image and carries failure_ as its reason.
    failed.images.resize(images.size());
    return failed;
}

LibfprintDecision LibfprintWorker::Identify(std::span<const PrintBytes> gallery, const fprint::GreyImage& probe) {
    if (const auto reply = Exchange(EncodeIdentifyRequest(gallery, probe))) {
        // matchIndex must lie below the gallery size, since callers count answered gallery entries
        // from it; -1 (no match) passes.
        if (auto decision = DecodeDecision(*reply); decision && decision->matchIndex < static_cast<int>(gallery.size()))
            return std::move(*decision);
        GiveUp("libfprint's worker sent a damaged reply");
    }
    LibfprintDecision failed;
    failed.failure = failure_;
    return failed;
}

}  // namespace halvard::eval
