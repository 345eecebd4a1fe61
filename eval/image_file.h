// Reads an evaluation image with Qt's image readers (BMP, PNG, PGM, TIFF):
// greyscale only, scaled to 500 dpi from the resolution the set was taken at.
#pragma once

#include <filesystem>

#include "eval/evaluation.h"

namespace halvard::eval {

LoadedImage ReadGreyImage(const std::filesystem::path& path, double dpi);

}  // namespace halvard::eval
