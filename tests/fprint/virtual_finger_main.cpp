// fprint-virtual-finger SOCKET FINGER [CAPTURE]
// Draws one capture of a finger with the shared renderer and sends it to
// libfprint's virtual image device listening on SOCKET (FP_VIRTUAL_IMAGE of
// the program under test), as a finger laid on a real reader. CAPTURE (default
// 0) picks the pose and noise, so that captures of one finger differ. Waits a
// bounded time for the device to listen and exits 0 once the image is sent.
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <string_view>

#include "virtual_reader.h"

namespace {

constexpr int kUsage = 2;

template <typename Number>
bool ParseNumber(std::string_view text, Number& value) {
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc{} && end == text.data() + text.size();
}

int Usage(const char* problem) {
    std::fprintf(stderr, "fprint-virtual-finger: %s\nusage: fprint-virtual-finger SOCKET FINGER [CAPTURE]\n", problem);
    return kUsage;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3 || argc > 4) return Usage("expected a socket path, a finger and optionally a capture number");
    const std::string_view socketPath = argv[1];
    int32_t finger = 0;
    uint32_t capture = 0;
    if (socketPath.empty()) return Usage("the socket path is empty");
    if (!ParseNumber(std::string_view(argv[2]), finger) || finger < 0)
        return Usage("FINGER must be a whole number of 0 or more");
    if (argc == 4 && !ParseNumber(std::string_view(argv[3]), capture))
        return Usage("CAPTURE must be a whole number of 0 or more");

    fprint_test::VirtualReader reader{std::string(socketPath)};
    if (!reader.SendImage(fprint_test::FingerImage(finger, capture), fprint_test::kFingerImage)) {
        std::fprintf(stderr, "fprint-virtual-finger: could not send the image to %s (no device listening?)\n",
                     argv[1]);
        return 1;
    }
    return 0;
}
