// Sixteen pixels at a time: the compiler's portable vector types (SSE2 on
// x86-64, NEON on ARM) for the checks' per-pixel work, and a 16 x 16 byte
// transpose, so that work along rows runs as fast as work along columns.
#pragma once

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

namespace halvard::quality {

inline constexpr int kLanes = 16;

using Bytes = std::uint8_t __attribute__((vector_size(kLanes)));  // grey levels
using Signs = std::int8_t __attribute__((vector_size(kLanes)));   // -1, 0, +1; comparison results are -1 / 0
using Tile = std::array<Bytes, kLanes>;                           // 16 rows of 16 bytes

// `count` (0..16) bytes from `from`, zeros after them.
inline Bytes LoadBytes(const std::uint8_t* from, int count) {
    Bytes v{};
    if (count >= kLanes) {
        std::memcpy(&v, from, kLanes);
    } else if (count > 0) {
        std::memcpy(&v, from, static_cast<std::size_t>(count));
    }
    return v;
}

// Lanes 0 .. count - 1 set (-1), the rest 0.
inline Signs FirstLanes(int count) {
    static constexpr Signs kIndex{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
    const std::int8_t n = static_cast<std::int8_t>(count < 0 ? 0 : count > kLanes ? kLanes : count);
    return kIndex < n;
}

inline int SumLanes(Signs v) {
    int sum = 0;
    for (int i = 0; i < kLanes; ++i) sum += v[i];
    return sum;
}

using Shorts = std::int16_t __attribute__((vector_size(kLanes)));  // 8 lanes
using Ints = std::int32_t __attribute__((vector_size(kLanes)));    // 4 lanes

// Lanes 0..7 or 8..15 of 16 grey levels as 16-bit numbers: on a
// little-endian CPU each byte followed by a zero byte (one instruction).
inline Shorts LowHalf(Bytes v) {
    if constexpr (std::endian::native == std::endian::little)
        return Shorts(__builtin_shufflevector(v, Bytes{}, 0, 16, 1, 17, 2, 18, 3, 19, 4, 20, 5, 21, 6, 22, 7, 23));
    else
        return __builtin_convertvector(__builtin_shufflevector(v, v, 0, 1, 2, 3, 4, 5, 6, 7), Shorts);
}
inline Shorts HighHalf(Bytes v) {
    if constexpr (std::endian::native == std::endian::little)
        return Shorts(__builtin_shufflevector(v, Bytes{}, 8, 24, 9, 25, 10, 26, 11, 27, 12, 28, 13, 29, 14, 30, 15, 31));
    else
        return __builtin_convertvector(__builtin_shufflevector(v, v, 8, 9, 10, 11, 12, 13, 14, 15), Shorts);
}

// a0 b0 + a1 b1, a2 b2 + a3 b3, ...: products of 16-bit numbers summed in
// pairs without overflow (one instruction on x86-64).
inline Ints MultiplyAddPairs(Shorts a, Shorts b) {
#if defined(__SSE2__)
    return __builtin_ia32_pmaddwd128(a, b);
#else
    const auto even = [](Shorts v) { return __builtin_convertvector(__builtin_shufflevector(v, v, 0, 2, 4, 6), Ints); };
    const auto odd = [](Shorts v) { return __builtin_convertvector(__builtin_shufflevector(v, v, 1, 3, 5, 7), Ints); };
    return even(a) * even(b) + odd(a) * odd(b);
#endif
}

// Rows become columns: out[c][r] = rows[r][c] for 16 rows. Four rounds of
// interleaving rows i and i + 8 (one instruction per pair on common CPUs).
template <typename V> std::array<V, kLanes> Transpose(const V* rows) {
    std::array<V, kLanes> a, b;
    for (int i = 0; i < kLanes; ++i) a[size_t(i)] = rows[i];
    for (int round = 0; round < 4; ++round) {
        for (int i = 0; i < kLanes / 2; ++i) {
            b[size_t(2 * i)] = __builtin_shufflevector(a[size_t(i)], a[size_t(i + 8)], 0, 16, 1, 17, 2, 18, 3, 19, 4, 20, 5, 21, 6,
                                                       22, 7, 23);
            b[size_t(2 * i + 1)] = __builtin_shufflevector(a[size_t(i)], a[size_t(i + 8)], 8, 24, 9, 25, 10, 26, 11, 27, 12, 28,
                                                           13, 29, 14, 30, 15, 31);
        }
        a = b;
    }
    return a;
}

}  // namespace halvard::quality
