#include "stuck_lines.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace halvard::quality {

namespace {

constexpr int kFlatRange = 2;     // grey levels a stuck line may still spread
constexpr int kRepeatDiff = 0;    // a repeated line is an exact copy (a digital fault)
constexpr int kVaryingRange = 24; // grey levels a line crossing ridges spreads at least
constexpr int kMaxRun = 4;        // adjacent stuck lines before it is a region
constexpr int kMinSpanBlocks = 3; // finger-area blocks a line must cross to be judged
// A dead line crossed by dead lines of the other direction takes their grey
// level where they cross: a flat line may have this many pieces, each with a
// step in and out at most, that are not flat.
constexpr int kMaxCrossedPieces = 2;
// A reader that scales its image up draws every line twice; when more than
// one judged line in this many repeats its neighbour, repeats are its scaling.
constexpr int kScaledUpShare = 8;

// Per line and per segment (the line's piece inside one block): the lowest
// and highest grey level, the steps along the line (neighbouring pixels more
// than a flat line's spread apart) and the largest difference to the line
// before.
struct LineSegments {
    int lines = 0, segments = 0, blockSize = 0, extent = 0;  // extent: pixels along a line
    std::vector<uint8_t> lo, hi, steps, repeat;              // [line * segments + segment]
    std::vector<bool> ridged;                                // segment lies in the finger area

    size_t At(int line, int segment) const { return static_cast<size_t>(line * segments + segment); }
    int SegmentLength(int segment) const { return std::min(blockSize, extent - segment * blockSize); }
};

LineSegments MakeLines(int lines, int segments, int blockSize, int extent) {
    LineSegments s;
    s.lines = lines;
    s.segments = segments;
    s.blockSize = blockSize;
    s.extent = extent;
    const size_t n = static_cast<size_t>(lines * segments);
    s.lo.assign(n, 255);
    s.hi.assign(n, 0);
    s.steps.assign(n, 0);
    s.repeat.assign(n, 0);
    s.ridged.assign(n, false);
    return s;
}

// Both line sets in one pass over the picture: rows (segments are block
// columns) and columns (segments are block rows).
void MeasureLines(const PictureView& picture, const BlockField& field, LineSegments& rows, LineSegments& columns) {
    const int w = picture.width, b = field.blockSize;
    for (int r = 0; r < picture.height; ++r) {
        const uint8_t* row = picture.Row(r);
        const uint8_t* above = r > 0 ? picture.Row(r - 1) : nullptr;
        const int by = r / b;
        for (int bx = 0; bx < field.columns; ++bx) {
            const int x0 = bx * b, x1 = std::min(w, x0 + b);
            int lo = 255, hi = 0, steps = 0, rep = above ? 0 : 255;
            for (int x = x0; x < x1; ++x) {
                lo = std::min<int>(lo, row[x]);
                hi = std::max<int>(hi, row[x]);
                if (x > 0) steps += std::abs(int(row[x]) - int(row[x - 1])) > kFlatRange;
                if (above) rep = std::max(rep, std::abs(int(row[x]) - int(above[x])));
            }
            const size_t i = rows.At(r, bx);
            rows.lo[i] = static_cast<uint8_t>(lo);
            rows.hi[i] = static_cast<uint8_t>(hi);
            rows.steps[i] = static_cast<uint8_t>(std::min(steps, 255));
            rows.repeat[i] = static_cast<uint8_t>(rep);
            rows.ridged[i] = field.Ridged(bx, by);
        }
        uint8_t* lo = columns.lo.data() + by;
        uint8_t* hi = columns.hi.data() + by;
        uint8_t* steps = columns.steps.data() + by;
        uint8_t* rep = columns.repeat.data() + by;
        const size_t stride = static_cast<size_t>(columns.segments);
        for (int x = 0; x < w; ++x) {
            const size_t i = static_cast<size_t>(x) * stride;
            lo[i] = std::min(lo[i], row[x]);
            hi[i] = std::max(hi[i], row[x]);
            if (above && std::abs(int(row[x]) - int(above[x])) > kFlatRange && steps[i] < 255) ++steps[i];
            const int d = x > 0 ? std::abs(int(row[x]) - int(row[x - 1])) : 255;
            rep[i] = static_cast<uint8_t>(std::max<int>(rep[i], d));
        }
    }
    for (int x = 0; x < w; ++x)
        for (int by = 0; by < field.rows; ++by) columns.ridged[columns.At(x, by)] = field.Ridged(x / b, by);
}

struct Verdict {
    bool judged = false;  // crosses enough finger area
    bool flat = false, repeats = false;
    bool white = false;   // flat at 255
    bool Suspect() const { return judged && (flat || repeats); }
};

// Flat: one grey level over the line's flat pieces, at least two of them,
// and at most a few crossed pieces.
Verdict Judge(const LineSegments& s, int line) {
    Verdict v;
    int span = 0, lo = 255, hi = 0, rep = 0, flatPieces = 0, crossedPieces = 0;
    bool crossingsOnly = true;
    for (int seg = 0; seg < s.segments; ++seg) {
        const size_t i = s.At(line, seg);
        if (!s.ridged[i]) continue;
        span += s.SegmentLength(seg);
        rep = std::max<int>(rep, s.repeat[i]);
        if (s.hi[i] - s.lo[i] <= kFlatRange) {
            ++flatPieces;
            lo = std::min<int>(lo, s.lo[i]);
            hi = std::max<int>(hi, s.hi[i]);
        } else {
            ++crossedPieces;
            crossingsOnly = crossingsOnly && s.steps[i] <= 2;
        }
    }
    v.judged = span >= kMinSpanBlocks * s.blockSize;
    v.flat = flatPieces >= 2 && crossedPieces <= kMaxCrossedPieces && crossingsOnly && hi - lo <= kFlatRange;
    v.repeats = line > 0 && rep <= kRepeatDiff;
    v.white = v.flat && lo == 255;
    return v;
}

// Whether `other` spreads like a ridged line over the stretch where `line`
// crosses the finger area.
bool VariesAlong(const LineSegments& s, int other, int line) {
    int lo = 255, hi = 0;
    for (int seg = 0; seg < s.segments; ++seg) {
        if (!s.ridged[s.At(line, seg)]) continue;
        lo = std::min<int>(lo, s.lo[s.At(other, seg)]);
        hi = std::max<int>(hi, s.hi[s.At(other, seg)]);
    }
    return hi - lo >= kVaryingRange;
}

std::vector<int> StuckOf(const LineSegments& s) {
    std::vector<Verdict> verdicts(static_cast<size_t>(s.lines));
    for (int line = 0; line < s.lines; ++line) verdicts[static_cast<size_t>(line)] = Judge(s, line);
    int judged = 0, repeating = 0;
    for (const Verdict& v : verdicts) {
        judged += v.judged;
        repeating += v.judged && v.repeats && !v.flat;
    }
    if (repeating * kScaledUpShare > judged)
        for (Verdict& v : verdicts) v.repeats = false;
    std::vector<int> stuck;
    for (int first = 0; first < s.lines;) {
        if (!verdicts[static_cast<size_t>(first)].Suspect()) {
            ++first;
            continue;
        }
        int end = first;
        while (end < s.lines && verdicts[static_cast<size_t>(end)].Suspect()) ++end;
        if (end - first <= kMaxRun) {
            const int before = first - 1, after = end;
            for (int line = first; line < end; ++line) {
                const bool variesBefore = before >= 0 && VariesAlong(s, before, line);
                const bool variesAfter = after < s.lines && VariesAlong(s, after, line);
                const bool atEdge = before < 0 || after >= s.lines;
                const bool sound = atEdge ? (variesBefore || variesAfter) && !verdicts[static_cast<size_t>(line)].white
                                          : variesBefore && variesAfter;
                if (sound) stuck.push_back(line);
            }
        }
        first = end;
    }
    return stuck;
}

}  // namespace

StuckLines FindStuckLines(const PictureView& picture, const BlockField& field) {
    StuckLines found;
    if (field.blocks.empty()) return found;
    LineSegments rows = MakeLines(picture.height, field.columns, field.blockSize, picture.width);
    LineSegments columns = MakeLines(picture.width, field.rows, field.blockSize, picture.height);
    MeasureLines(picture, field, rows, columns);
    found.rows = StuckOf(rows);
    found.columns = StuckOf(columns);
    return found;
}

}  // namespace halvard::quality
