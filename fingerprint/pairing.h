// Consolidation of local matches into one pairing of two prints' minutiae.
//
// From a root pair (two minutiae whose neighbourhoods agree), the pairing
// grows along the graphs' edges: a neighbour of a paired minutia is paired
// with a neighbour of its partner when the two edges are alike, the most
// alike first. Each step checks only an edge's own length and angles, so a
// stretch of the skin that bends the print as a whole does not stop it. The
// minutiae the growth could not reach are then paired where the pairs around
// them put them, within a tolerance that grows with the distance to the
// nearest pair.
#pragma once

#include <utility>
#include <vector>

#include "minutia_graph.h"
#include "orientation_field.h"

namespace halvard::fingerprint {

using MinutiaPairs = std::vector<std::pair<int, int>>;  // (probe index, reference index)

// The rigid motion that best lays the probe's paired minutiae on the
// reference's (least squares).
RigidMotion FitRigid(const MinutiaGraph& probe, const MinutiaGraph& reference, const MinutiaPairs& pairs);

// Working memory of one comparison, reused for each root.
class Pairing {
public:
    Pairing(const MinutiaGraph& probe, const MinutiaGraph& reference);

    // The pairs grown from (probeRoot, referenceRoot).
    MinutiaPairs Grow(int probeRoot, int referenceRoot);
    // Adds the pairs the grown ones imply for the minutiae left over.
    void Complete(MinutiaPairs& pairs);
    // Pairs whose edges to at least kLeastSupport other pairs are alike: a
    // chance pair rarely agrees with more than the one edge it grew along.
    MinutiaPairs Supported(const MinutiaPairs& pairs);

    static constexpr int kLeastSupport = 2;

private:
    void Mark(const MinutiaPairs& pairs);

    const MinutiaGraph& probe_;
    const MinutiaGraph& reference_;
    std::vector<int> partnerOfProbe_, partnerOfReference_;
};

}  // namespace halvard::fingerprint
