/*
 * Runs a Unix domain socket on its own thread and applies each text command received to the shared
 * Simulator. EnsureStarted binds the socket once under mutex_ and hands the listening descriptor
 * to Serve, which accepts one client at a time. HandleClient reads one line, runs it through
 * ExecuteControlCommand and writes the reply back. Stop raises stop_, which both loops recheck at
 * least every 100 ms, then joins the thread and removes the socket file.
 */
#include "control_server.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include "control_commands.h"
#include "control_socket.h"

namespace halvard::sim {

std::string ControlServer::EnsureStarted() {
    std::lock_guard lock(mutex_);
    // attempted_ is set before any step that can fail, so a failed setup is reported once and
    // later calls just return the empty path.
    if (attempted_) return path_;
    attempted_ = true;
    const std::string path = ControlSocketPath(getpid());
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    // sun_path must also hold the terminating zero copied below, hence the >= comparison.
    if (path.size() >= sizeof addr.sun_path) {
        std::fprintf(stderr, "halvard sensor simulation: control socket path too long: %s\n", path.c_str());
        return {};
    }
    std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        std::fprintf(stderr, "halvard sensor simulation: no control socket: %s\n", std::strerror(errno));
        return {};
    }
    unlink(path.c_str());  // a stale socket of an earlier process with this pid
    // chmod removes all access for group and others, so only the owner's processes (or a
    // superuser) can use the socket.
    if (bind(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0 || chmod(path.c_str(), S_IRUSR | S_IWUSR) != 0 ||
        listen(fd, 4) != 0) {
        std::fprintf(stderr, "halvard sensor simulation: no control socket at %s: %s\n", path.c_str(), std::strerror(errno));
        close(fd);
        unlink(path.c_str());
        return {};
    }
    path_ = path;
    // The thread owns fd from here on, and Serve closes it when it stops.
    thread_ = std::thread([this, fd] { Serve(fd); });
    return path_;
}

void ControlServer::Stop() {
    std::lock_guard lock(mutex_);
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    if (!path_.empty()) unlink(path_.c_str());
    path_.clear();
}

void ControlServer::Serve(int listenFd) {
    while (!stop_) {
        pollfd p{listenFd, POLLIN, 0};
        // The 100 ms timeout lets the loop recheck stop_ regularly even when no client connects.
        if (poll(&p, 1, 100) <= 0) continue;
        const int client = accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0) continue;
        // Clients are served one after another, so a slow client delays the next by up to the 2 s
        // limit of HandleClient.
        HandleClient(client);
        close(client);
    }
    close(listenFd);
}

// Reads one line (up to kMaxCommandBytes, at most 2 s), executes it, replies.
void ControlServer::HandleClient(int fd) {
    std::string line;
    char buf[256];
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    bool complete = false;
    // Reading stops once the buffer passes kMaxCommandBytes. The size test below takes precedence,
    // so such a line is answered "command too long" even if a newline came in its last chunk.
    while (!complete && line.size() <= kMaxCommandBytes) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
        if (left <= 0 || stop_) break;
        pollfd p{fd, POLLIN, 0};
        // Each wait lasts at most 100 ms, so both the deadline and stop_ are rechecked.
        if (poll(&p, 1, static_cast<int>(std::min<long long>(left, 100))) <= 0) continue;
        const ssize_t n = read(fd, buf, sizeof buf);
        if (n <= 0) {
            complete = n == 0;  // the peer closed its side: what came is the command
            break;
        }
        line.append(buf, static_cast<size_t>(n));
        if (line.find('\n') != std::string::npos) complete = true;
    }
    std::string reply;
    if (line.size() > kMaxCommandBytes)
        reply = "error: command too long\n";
    else if (!complete)
        reply = "error: incomplete command\n";
    else if (line.find('\0') != std::string::npos)
        reply = "error: command contains a zero byte\n";
    else
        reply = ExecuteControlCommand(sim_, line.substr(0, line.find('\n')));
    size_t sent = 0;
    while (sent < reply.size()) {
        // MSG_NOSIGNAL turns a peer that already closed into an error return instead of SIGPIPE. A
        // partial send continues from where it stopped.
        const ssize_t n = send(fd, reply.data() + sent, reply.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) break;
        sent += static_cast<size_t>(n);
    }
}

}  // namespace halvard::sim
