// What a pairing of two prints' minutiae is worth.
//
// Each pair counts by how closely it sits where the pairs around it put it
// (in place and direction): the skin may stretch, but not between
// neighbours, while a chance pair lies anywhere within the tolerances. The
// sum is set against how many minutiae each side shows where the other side
// was seen too: w^2 / (np * nt), so that a pairing of a few minutiae in a
// small shared area counts for no more than it shows. Where both sides carry
// their ridge flow, the score falls with how badly the flows disagree under
// the pairing's alignment.
#pragma once

#include "orientation_field.h"
#include "pairing.h"
#include "seen_area.h"

namespace halvard::fingerprint {

struct PairingWorth {
    double agreement = 0;  // the pairs' summed closeness, in typical genuine pairs
    double probeCounted = 0;  // minutiae of each side in the shared area
    double referenceCounted = 0;
    FlowAgreement flow;
    bool flowCompared = false;
    double raw = 0;        // the score before calibration, about 0..100
};

struct ComparedSide {
    const MinutiaGraph& graph;
    const SeenArea& area;
    const OrientationField& flow;
};

PairingWorth WeighPairing(const ComparedSide& probe, const ComparedSide& reference, const MinutiaPairs& pairs, const RigidMotion& motion);

// The pages' score (0..100) of a raw score: 20 where two fingers' prints
// reach it about once in a hundred thousand comparisons, 60 and more for a
// clear match. Comparisons without both flows have their own scale.
double CalibratedScore(double raw, bool flowCompared);

}  // namespace halvard::fingerprint
