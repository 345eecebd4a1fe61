// Rows and columns that a failing sensor line leaves: stuck at one grey level,
// or repeating the line before them, where the finger's ridges cross them.
#pragma once

#include <vector>

#include "block_field.h"
#include "picture_view.h"

namespace halvard::quality {

struct StuckLines {
    std::vector<int> rows;     // picture rows, 0 at the top, ascending
    std::vector<int> columns;  // picture columns, 0 at the left, ascending
};

// A line is judged only over its stretch through the finger area (at least
// three blocks of it), so white padding around a small image, a blank
// background and the untouched rim are never defects. There it is stuck when
// it is flat (one grey level, within 2) or repeats the line before it (the
// row above, the column to the left, exactly), while the nearest sound lines
// on both sides vary over the same stretch as ridged lines do. Runs of up to
// four such lines count; a longer run is a region (a smear, the padding's
// edge), not a line. A line at the picture's edge has one neighbour only:
// there a flat line cannot be told from the blank rim or padding, and only a
// copy of its ridged neighbour counts. When many lines
// repeat their neighbour the reader has scaled its image up (each line drawn
// twice): repeats are then not defects, flat lines still are.
StuckLines FindStuckLines(const PictureView& picture, const BlockField& field);

}  // namespace halvard::quality
