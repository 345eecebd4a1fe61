// halvard-simctl: sends one control command to the simulated sensor inside a
// running Halvard (or any process that loaded the module) and prints the reply.
#include <dirent.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "control_socket.h"

namespace {

using halvard::sim::ControlSocketDirectory;
using halvard::sim::ControlSocketPath;
using halvard::sim::ControlSocketPrefix;

void Usage() {
    std::fprintf(stderr,
                 "usage: halvard-simctl [-p PID | -s SOCKET] COMMAND [ARGS...]\n"
                 "Controls the simulated fingerprint sensor of a running Halvard.\n"
                 "Without -p or -s the one running process with a control socket is used.\n"
                 "'halvard-simctl help' lists the commands.\n");
}

// Sockets of live processes of this user.
std::vector<std::string> FindSockets() {
    std::vector<std::string> found;
    const std::string dir = ControlSocketDirectory(), prefix = ControlSocketPrefix();
    DIR* d = opendir(dir.c_str());
    if (!d) return found;
    while (const dirent* e = readdir(d)) {
        const std::string name = e->d_name;
        if (name.rfind(prefix, 0) != 0 || name.size() <= prefix.size() + 5 || name.substr(name.size() - 5) != ".sock") continue;
        const std::string pidText = name.substr(prefix.size(), name.size() - prefix.size() - 5);
        char* end = nullptr;
        const long pid = std::strtol(pidText.c_str(), &end, 10);
        if (!end || *end != '\0' || pid <= 0) continue;
        if (kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH) continue;  // left behind by a crashed process
        found.push_back(dir + "/" + name);
    }
    closedir(d);
    return found;
}

int Send(const std::string& path, const std::string& command) {
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    if (path.size() >= sizeof addr.sun_path) {
        std::fprintf(stderr, "halvard-simctl: socket path too long: %s\n", path.c_str());
        return 2;
    }
    std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0 || connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0) {
        std::fprintf(stderr, "halvard-simctl: cannot connect to %s: %s\n", path.c_str(), std::strerror(errno));
        if (fd >= 0) close(fd);
        return 2;
    }
    const std::string line = command + "\n";
    size_t sent = 0;
    while (sent < line.size()) {
        const ssize_t n = send(fd, line.data() + sent, line.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) break;
        sent += static_cast<size_t>(n);
    }
    shutdown(fd, SHUT_WR);
    std::string reply;
    char buf[512];
    for (;;) {
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, 5000) <= 0) {
            std::fprintf(stderr, "halvard-simctl: no reply from %s\n", path.c_str());
            close(fd);
            return 2;
        }
        const ssize_t n = read(fd, buf, sizeof buf);
        if (n <= 0) break;
        reply.append(buf, static_cast<size_t>(n));
    }
    close(fd);
    std::fputs(reply.c_str(), stdout);
    return reply.rfind("ok", 0) == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    std::string socketPath;
    int i = 1;
    for (; i < argc; ++i) {
        const std::string a = argv[i];
        if ((a == "-p" || a == "--pid") && i + 1 < argc) {
            char* end = nullptr;
            const long pid = std::strtol(argv[++i], &end, 10);
            if (!end || *end != '\0' || pid <= 0) {
                std::fprintf(stderr, "halvard-simctl: not a process id: %s\n", argv[i]);
                return 2;
            }
            socketPath = ControlSocketPath(static_cast<pid_t>(pid));
        } else if ((a == "-s" || a == "--socket") && i + 1 < argc) {
            socketPath = argv[++i];
        } else if (a == "-h" || a == "--help") {
            Usage();
            return 0;
        } else {
            break;
        }
    }
    if (i >= argc) {
        Usage();
        return 2;
    }
    std::string command;
    for (; i < argc; ++i) {
        if (!command.empty()) command += ' ';
        command += argv[i];
    }
    if (command.find('\n') != std::string::npos) {
        std::fprintf(stderr, "halvard-simctl: one command at a time (no line breaks)\n");
        return 2;
    }
    if (socketPath.empty()) {
        const std::vector<std::string> sockets = FindSockets();
        if (sockets.empty()) {
            std::fprintf(stderr, "halvard-simctl: no running process with the simulated sensor found in %s\n", ControlSocketDirectory().c_str());
            return 2;
        }
        if (sockets.size() > 1) {
            std::fprintf(stderr, "halvard-simctl: several processes with the simulated sensor; choose one with -p:\n");
            for (const std::string& s : sockets) std::fprintf(stderr, "  %s\n", s.c_str());
            return 2;
        }
        socketPath = sockets.front();
    }
    return Send(socketPath, command);
}
