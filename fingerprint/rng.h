// Small, fast, seedable random generator (splitmix64 seeding, xoshiro128+ style).
#pragma once

#include <cmath>
#include <cstdint>

namespace halvard::fingerprint {

// Generates pseudo-random numbers from two 64-bit state words: MixSeed scrambles the seed into
// both, Next advances them by shifts and xors and returns their sum, and the other methods shape
// that output into 32-bit, real and integer draws.
constexpr uint64_t MixSeed(uint64_t x) {
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}

class Rng {
public:
    explicit Rng(uint64_t seed) : a_(MixSeed(seed)), b_(MixSeed(a_ ^ 0x5DEECE66Dull)) {
        // Two zero words would stay zero forever.
        if ((a_ | b_) == 0) a_ = 1;
    }
    uint64_t Next() {
        uint64_t s1 = a_;
        const uint64_t s0 = b_;
        const uint64_t result = s0 + s1;
        a_ = s0;
        s1 ^= s1 << 23;
        b_ = s1 ^ s0 ^ (s1 >> 18) ^ (s0 >> 5);
        return result;
    }
    uint32_t Next32() { return static_cast<uint32_t>(Next() >> 32); }
    // Uniform in [0, 1).
    double Uniform() { return static_cast<double>(Next() >> 11) * (1.0 / 9007199254740992.0); }
    double Uniform(double lo, double hi) { return lo + (hi - lo) * Uniform(); }
    // Approximately normal (sum of uniforms), cheap and bounded.
    double Normal(double sigma) {
        double s = 0;
        for (int i = 0; i < 4; ++i) s += Uniform();
        // Four uniforms have mean 2 and variance 1/3, so times sqrt(3) the variance becomes sigma
        // squared, bounded by about ±3.46 sigma.
        return (s - 2.0) * sigma * 1.7320508;
    }
    int UniformInt(int lo, int hiInclusive) {
        return lo + static_cast<int>(Next32() % static_cast<uint32_t>(hiInclusive - lo + 1));
    }

private:
    uint64_t a_, b_;
};

}  // namespace halvard::fingerprint
