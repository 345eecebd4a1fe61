// Fingers drawn by the shared renderer, as grey images a test can hand to the
// evaluation: one image per (finger, impression), each impression a pose of
// its own.
#pragma once

#include <cstdint>
#include <vector>

#include "image_size.h"

namespace eval_test {

inline constexpr halvard::fingerprint::ImageSize kRenderedSize{256, 360};

std::vector<uint8_t> RenderedImpression(int32_t finger, uint32_t impression);

}  // namespace eval_test
