// fprint-recorded-set DIR [SEED]
// Writes the set of real fingers the module's tests use, for halvard-eval:
// eight impressions of each recorded reader's print that shows a finger's
// ridges (DIR/<finger>_<impression>.pgm, fingers numbered from 1 in the
// order of the recordings' table), made with SEED (default 1).
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "recorded_prints.h"

namespace {

bool WritePgm(const std::filesystem::path& path, const halvard::fingerprint::GreyImage& image) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << "P5\n" << image.size.width << ' ' << image.size.height << "\n255\n";
    out.write(reinterpret_cast<const char*>(image.pixels.data()), static_cast<std::streamsize>(image.pixels.size()));
    return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
    uint64_t seed = 1;
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: fprint-recorded-set DIR [SEED]\n");
        return 2;
    }
    if (argc == 3) {
        const std::string_view text = argv[2];
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), seed);
        if (error != std::errc{} || end != text.data() + text.size()) {
            std::fprintf(stderr, "fprint-recorded-set: SEED must be a whole number\n");
            return 2;
        }
    }
    const std::filesystem::path dir = argv[1];
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    const auto prints = fprint_test::RecordedPrints();
    for (int p = 0; p < fprint_test::kRidgedPrints; ++p) {
        const auto upright = fprint_test::UprightPrint(prints[static_cast<size_t>(p)]);
        if (!upright) {
            std::fprintf(stderr, "fprint-recorded-set: the recording of %s cannot be read\n", prints[static_cast<size_t>(p)].reader.data());
            return 1;
        }
        for (int i = 1; i <= 8; ++i) {
            const auto name = dir / (std::to_string(p + 1) + "_" + std::to_string(i) + ".pgm");
            if (!WritePgm(name, fprint_test::RealImpression(*upright, p, i, seed))) {
                std::fprintf(stderr, "fprint-recorded-set: cannot write %s\n", name.c_str());
                return 1;
            }
        }
    }
    return 0;
}
