/*
 * Finds candidate alignments between two minutia sets by voting. Each pairing of a probe minutia
 * with a reference minutia, among the first kVotingMinutiae of each, votes for every rotation step
 * near their direction difference. At each such rotation it also votes for the 10-pixel
 * translation cell that carries the turned probe minutia onto the reference one. TopCells follows
 * the leading cells as votes arrive, and the result keeps the strongest cells that are not near a
 * stronger pick.
 */
#include "alignment_votes.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace halvard::fingerprint {
namespace {

// Rotations every 3 degrees within +-33, translations in 10-pixel cells within
// +-180 pixels.
constexpr int kRotSteps = 23;
constexpr float kRotStep = 3.0f * kDeg;
constexpr float kRotMin = -33.0f * kDeg;
constexpr float kVoteSpread = 6.0f * kDeg;  // a pair votes for rotations this close to its own
constexpr int kCell = 10;
constexpr int kCells = 36;
constexpr int kCellOffset = kCells / 2;
constexpr int kMinVotes = 3;

// The cells with the most votes so far, most first. Votes arrive one at a
// time, so a cell enters or moves up one place at a time.
class TopCells {
public:
    static constexpr size_t kKept = 12;
    struct Cell {
        int votes = 0;
        int index = -1;
    };

    void Voted(int index, int votes) {
        // A cell not among those kept replaces the last entry. Counts come from the full grid, so
        // an evicted cell re-enters with its true total, and since a count only grows by one, the
        // cell only ever moves up.
        if (votes <= cells_.back().votes) return;
        size_t at = kKept - 1;
        for (size_t i = 0; i < kKept; ++i) {
            if (cells_[i].index == index) {
                at = i;
                break;
            }
        }
        cells_[at] = {votes, index};
        while (at > 0 && cells_[at - 1].votes < cells_[at].votes) {
            std::swap(cells_[at - 1], cells_[at]);
            --at;
        }
    }
    const std::array<Cell, kKept>& Cells() const { return cells_; }

private:
    std::array<Cell, kKept> cells_{};
};

struct CellPosition {
    int r, x, y;
    // The index is laid out as (r * kCells + y) * kCells + x. For example, index 1337 gives r 1, y
    // 1 and x 5.
    explicit CellPosition(int index) : r(index / (kCells * kCells)), x(index % kCells), y((index / kCells) % kCells) {}
    bool Near(const CellPosition& o) const { return std::abs(r - o.r) <= 2 && std::abs(x - o.x) <= 1 && std::abs(y - o.y) <= 1; }
    CandidateAlignment Alignment(int votes) const {
        // Returns the cell's centre: cell x 18 maps to (18 - 18 + 0.5) * 10 = 5 pixels.
        return {kRotMin + static_cast<float>(r) * kRotStep, (static_cast<float>(x - kCellOffset) + 0.5f) * kCell,
                (static_cast<float>(y - kCellOffset) + 0.5f) * kCell, votes};
    }
};

}  // namespace

std::vector<CandidateAlignment> VoteAlignments(std::span<const CentredMinutia> probe, std::span<const CentredMinutia> reference) {
    const std::span<const CentredMinutia> a = probe.first(std::min<size_t>(probe.size(), kVotingMinutiae));
    const std::span<const CentredMinutia> b = reference.first(std::min<size_t>(reference.size(), kVotingMinutiae));

    // Every probe minutia turned by every rotation step, once, shifted so
    // that a translation cell index is a plain truncation.
    constexpr float kCellShift = static_cast<float>(kCellOffset * kCell);
    std::array<std::array<float, 2 * kRotSteps>, kVotingMinutiae> turned;
    for (int r = 0; r < kRotSteps; ++r) {
        const float rot = kRotMin + static_cast<float>(r) * kRotStep;
        const float c = std::cos(rot), s = std::sin(rot);
        for (size_t i = 0; i < a.size(); ++i) {
            // Stores kCellShift minus the turned probe position. Adding the reference position
            // then gives the translation shifted by 180 pixels, which is non-negative anywhere
            // inside the grid.
            turned[i][static_cast<size_t>(2 * r)] = kCellShift - (c * a[i].x - s * a[i].y);
            turned[i][static_cast<size_t>(2 * r + 1)] = kCellShift - (s * a[i].x + c * a[i].y);
        }
    }
    // The grid of 23 * 36 * 36 = 29,808 cells is kept per thread and reused across calls; assign
    // still zeroes it each time.
    static thread_local std::vector<uint8_t> votes;
    votes.assign(static_cast<size_t>(kRotSteps * kCells * kCells), 0);
    uint8_t* const cells = votes.data();
    TopCells top;
    constexpr float kInvCell = 1.0f / static_cast<float>(kCell);
    constexpr float kLimit = static_cast<float>(kCells * kCell);
    // Directions in rotation steps: a pair votes for the steps within
    // kVoteSpread of its direction difference.
    constexpr float kInvStep = 1.0f / kRotStep;
    constexpr float kStepsPerTurn = 2 * kPi / kRotStep;
    constexpr float kLowOffset = (-kVoteSpread - kRotMin) / kRotStep, kHighOffset = (kVoteSpread - kRotMin) / kRotStep;
    for (size_t i = 0; i < a.size(); ++i) {
        const auto& tp = turned[i];
        const float pd = a[i].dir * kInvStep;
        for (const CentredMinutia& q : b) {
            float d = q.dir * kInvStep - pd;  // both in [0, 2*pi): the difference is within one turn
            // A turn is 120 steps, so the difference is wrapped into half a turn either side: a
            // difference of 100 steps becomes -20.
            if (d > 0.5f * kStepsPerTurn) d -= kStepsPerTurn;
            if (d <= -0.5f * kStepsPerTurn) d += kStepsPerTurn;
            const float lo = d + kLowOffset, hi = d + kHighOffset;
            if (hi < 0 || lo > static_cast<float>(kRotSteps - 1)) continue;
            // With d of 5 steps (15 degrees), lo is 14 and hi is 18. Steps 14 to 18 cover
            // rotations of 9 to 21 degrees, within 6 degrees of 15.
            const int rLo = std::max(0, static_cast<int>(std::ceil(lo)));
            const int rHi = std::min(kRotSteps - 1, static_cast<int>(hi));
            for (int r = rLo; r <= rHi; ++r) {
                const float tx = q.x + tp[static_cast<size_t>(2 * r)];
                const float ty = q.y + tp[static_cast<size_t>(2 * r + 1)];
                // A translation beyond 180 pixels either way falls off the grid and casts no vote.
                if (!(tx >= 0 && ty >= 0 && tx < kLimit && ty < kLimit)) continue;
                const int cx = static_cast<int>(tx * kInvCell), cy = static_cast<int>(ty * kInvCell);
                const int index = (r * kCells + cy) * kCells + cx;
                uint8_t& v = cells[index];
                if (v < 255) ++v;
                top.Voted(index, v);
            }
        }
    }

    std::vector<CandidateAlignment> out;
    std::vector<CellPosition> chosen;
    for (const TopCells::Cell& cell : top.Cells()) {
        if (cell.votes < kMinVotes || out.size() >= kMaxCandidates) break;
        const CellPosition position(cell.index);
        // A cell next to one already chosen, which has at least as many votes, is skipped, so
        // near-duplicates do not take up the kMaxCandidates places.
        if (std::any_of(chosen.begin(), chosen.end(), [&](const CellPosition& c) { return c.Near(position); })) continue;
        chosen.push_back(position);
        out.push_back(position.Alignment(cell.votes));
    }
    return out;
}

}  // namespace halvard::fingerprint
