// Shared helpers for the image display tests: a scratch directory, a
// recognisable test pattern and a reader for little-endian header fields.
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "imaging/image_display.h"

namespace imaging_test {

// A pixel value that differs between neighbouring rows and columns.
inline std::uint8_t Pattern(int row, int column) { return static_cast<std::uint8_t>(row * 7 + column * 3 + 1); }

inline std::vector<std::uint8_t> PatternImage(int width, int height) {
    std::vector<std::uint8_t> pixels(std::size_t(width) * height);
    for (int r = 0; r < height; ++r)
        for (int c = 0; c < width; ++c) pixels[std::size_t(r) * width + c] = Pattern(r, c);
    return pixels;
}

inline std::uint32_t Le(const std::vector<std::uint8_t>& bytes, std::size_t at, int size) {
    std::uint32_t value = 0;
    for (int i = size - 1; i >= 0; --i) value = value << 8 | bytes.at(at + i);
    return value;
}

inline std::vector<std::uint8_t> ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Each test starts with a released display and a fresh scratch directory.
class DisplayTest : public testing::Test {
protected:
    void SetUp() override {
        imaging::ReleaseImageDisplay();
        const auto* info = testing::UnitTest::GetInstance()->current_test_info();
        std::string name = "imaging_" + std::string(info->test_suite_name()) + "_" + info->name() + "_" +
                           std::to_string(::getpid());
        std::replace(name.begin(), name.end(), '/', '_');  // parameterised test names
        dir = std::filesystem::temp_directory_path() / name;
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
    }
    void TearDown() override {
        imaging::ReleaseImageDisplay();
        std::filesystem::remove_all(dir);
    }

    std::filesystem::path dir;
};

}  // namespace imaging_test
