// Serves control commands from other processes (halvard-simctl) on the
// process's control socket, one short connection per command.
#pragma once

#include <atomic>
#include <mutex>
#include <string>
#include <thread>

namespace halvard::sim {

class Simulator;

class ControlServer {
public:
    explicit ControlServer(Simulator& sim) : sim_(sim) {}
    ~ControlServer() { Stop(); }
    ControlServer(const ControlServer&) = delete;
    ControlServer& operator=(const ControlServer&) = delete;

    // Starts the serving thread once; returns the socket path, empty when the
    // socket could not be set up (the reason goes to stderr once).
    std::string EnsureStarted();
    void Stop();

private:
    void Serve(int listenFd);
    void HandleClient(int fd);

    Simulator& sim_;
    std::mutex mutex_;
    bool attempted_ = false;
    std::string path_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

}  // namespace halvard::sim
