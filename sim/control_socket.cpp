/*
 * Builds the per-user, per-process control socket path; for uid 1000 and pid 4242 without a
 * runtime directory it is /tmp/halvard-sim-1000-4242.sock.
 */
#include "control_socket.h"

#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace halvard::sim {

std::string ControlSocketDirectory() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    struct stat st {};
    // XDG_RUNTIME_DIR is used only if it is absolute and names an existing directory.
    if (runtime && *runtime == '/' && stat(runtime, &st) == 0 && S_ISDIR(st.st_mode)) return runtime;
    return "/tmp";
}

std::string ControlSocketPrefix() { return "halvard-sim-" + std::to_string(getuid()) + "-"; }

std::string ControlSocketPath(pid_t pid) { return ControlSocketDirectory() + "/" + ControlSocketPrefix() + std::to_string(pid) + ".sock"; }

}  // namespace halvard::sim
