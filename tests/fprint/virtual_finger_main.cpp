// fprint-virtual-finger SOCKET FINGER [CAPTURE]
// fprint-virtual-finger SOCKET --recorded READER IMPRESSION [SEED]
// fprint-virtual-finger SOCKET --image FILE
// Draws one capture of a finger with the shared renderer and sends it to
// libfprint's virtual image device listening on SOCKET (FP_VIRTUAL_IMAGE of
// the program under test), as a finger laid on a real reader. CAPTURE (default
// 0) picks the pose and noise, so that captures of one finger differ. With
// --recorded, the finger is the print of a real reader's recording
// (tests/recordings/READER) and IMPRESSION (1..8) one of its impressions in the
// set SEED (default 1). With --image, the finger is a greyscale image file
// (BMP, PNG, PGM, TIFF at 500 dpi, as halvard-eval reads them), sent as it
// is. Waits a bounded time for the device to listen and exits 0 once the
// image is sent.
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <string_view>

#include "eval/image_file.h"
#include "recorded_prints.h"
#include "virtual_reader.h"

namespace {

constexpr int kUsage = 2;

template <typename Number>
bool ParseNumber(std::string_view text, Number& value) {
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc{} && end == text.data() + text.size();
}

int Usage(const char* problem) {
    std::fprintf(stderr,
                 "fprint-virtual-finger: %s\nusage: fprint-virtual-finger SOCKET FINGER [CAPTURE]\n"
                 "       fprint-virtual-finger SOCKET --recorded READER IMPRESSION [SEED]\n"
                 "       fprint-virtual-finger SOCKET --image FILE\n",
                 problem);
    return kUsage;
}

bool Send(const std::string& socketPath, std::span<const uint8_t> pixels, halvard::fingerprint::ImageSize size) {
    fprint_test::VirtualReader reader{socketPath};
    if (reader.SendImage(pixels, size)) return true;
    std::fprintf(stderr, "fprint-virtual-finger: could not send the image to %s (no device listening?)\n", socketPath.c_str());
    return false;
}

// An impression of a recorded reader's print, sent to the device.
int SendRecorded(const std::string& socketPath, std::string_view readerName, std::string_view impressionText, std::string_view seedText) {
    int impression = 0;
    uint64_t seed = 1;
    if (!ParseNumber(impressionText, impression) || impression < 1) return Usage("IMPRESSION must be a whole number of 1 or more");
    if (!seedText.empty() && !ParseNumber(seedText, seed)) return Usage("SEED must be a whole number");
    const auto prints = fprint_test::RecordedPrints();
    for (size_t i = 0; i < prints.size(); ++i) {
        if (prints[i].reader != readerName) continue;
        const auto upright = fprint_test::UprightPrint(prints[i]);
        if (!upright) {
            std::fprintf(stderr, "fprint-virtual-finger: the recording of %s cannot be read\n", prints[i].reader.data());
            return 1;
        }
        const auto image = fprint_test::RealImpression(*upright, static_cast<int>(i), impression, seed);
        return Send(socketPath, image.pixels, image.size) ? 0 : 1;
    }
    return Usage("READER names no recording");
}

// An image file, sent pixel for pixel.
int SendImageFile(const std::string& socketPath, const char* path) {
    const auto image = halvard::eval::ReadGreyImage(path, 500);
    if (!image.problem.empty()) {
        std::fprintf(stderr, "fprint-virtual-finger: %s: %s\n", path, image.problem.c_str());
        return 1;
    }
    return Send(socketPath, image.pixels, image.size) ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 4 && std::string_view(argv[2]) == "--recorded") {
        if (argc > 6 || std::string_view(argv[1]).empty()) return Usage("expected a socket path, a reader, an impression and optionally a seed");
        return SendRecorded(argv[1], argv[3], argc > 4 ? argv[4] : "", argc > 5 ? argv[5] : "");
    }
    if (argc >= 3 && std::string_view(argv[2]) == "--image") {
        if (argc != 4 || std::string_view(argv[1]).empty()) return Usage("expected a socket path and an image file");
        return SendImageFile(argv[1], argv[3]);
    }
    if (argc < 3 || argc > 4) return Usage("expected a socket path, a finger and optionally a capture number");
    const std::string_view socketPath = argv[1];
    int32_t finger = 0;
    uint32_t capture = 0;
    if (socketPath.empty()) return Usage("the socket path is empty");
    if (!ParseNumber(std::string_view(argv[2]), finger) || finger < 0)
        return Usage("FINGER must be a whole number of 0 or more");
    if (argc == 4 && !ParseNumber(std::string_view(argv[3]), capture))
        return Usage("CAPTURE must be a whole number of 0 or more");

    return Send(std::string(socketPath), fprint_test::FingerImage(finger, capture), fprint_test::kFingerImage) ? 0 : 1;
}
