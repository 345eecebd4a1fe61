/*
 * Builds a simulated finger from a seed and a finger number. BuildFingerModel takes every draw
 * from one Rng in a fixed order: pad ellipse, ridge period, singular points, then ridge noise. It
 * grows ridges on a half-size grid by alternating oriented smoothing and cross-ridge filtering,
 * and upsamples them bilinearly to the master canvas. It then thins the result to find minutiae,
 * which draws the weights, and reads the master flow last. CachedFingerModel keeps up to 24 built
 * models in a mutex-guarded list, most recently used first.
 */
#include "finger_model.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <complex>
#include <list>
#include <mutex>
#include <numbers>
#include <utility>

#include "finger_flow.h"
#include "rng.h"

namespace halvard::fingerprint {
namespace {

constexpr float kPi = std::numbers::pi_v<float>;

// Singular points of the orientation field (master coordinates).
struct Singularities {
    std::vector<std::complex<float>> cores;
    std::vector<std::complex<float>> deltas;
};

// One uniform draw picks the class: below 0.62 a loop, below 0.92 a whorl, otherwise a tented
// arch. Canvas y grows downward, so the negative y offsets put cores above the pad centre and the
// positive ones put deltas below.
Singularities ChooseSingularities(Rng& rng, float cx, float cy) {
    Singularities s;
    const double kind = rng.Uniform();
    if (kind < 0.62) {  // loop, opening to the left or to the right
        const float side = rng.Uniform() < 0.5 ? -1.0f : 1.0f;
        const std::complex<float> core(cx + static_cast<float>(rng.Uniform(-25, 25)), cy + static_cast<float>(rng.Uniform(-70, -20)));
        s.cores.push_back(core);
        s.deltas.push_back(core + std::complex<float>(side * static_cast<float>(rng.Uniform(70, 120)), static_cast<float>(rng.Uniform(110, 160))));
    } else if (kind < 0.92) {  // whorl
        const std::complex<float> centre(cx + static_cast<float>(rng.Uniform(-20, 20)), cy + static_cast<float>(rng.Uniform(-50, -10)));
        const float tilt = static_cast<float>(rng.Uniform(-0.5, 0.5));
        // half is a 12..22 pixel vector near vertical (pi/2 plus tilt); the two whorl cores sit at
        // centre minus and plus it.
        const std::complex<float> half = std::polar(static_cast<float>(rng.Uniform(12, 22)), kPi / 2 + tilt);
        s.cores.push_back(centre - half);
        s.cores.push_back(centre + half);
        s.deltas.push_back(centre + std::complex<float>(-static_cast<float>(rng.Uniform(100, 140)), static_cast<float>(rng.Uniform(110, 150))));
        s.deltas.push_back(centre + std::complex<float>(static_cast<float>(rng.Uniform(100, 140)), static_cast<float>(rng.Uniform(110, 150))));
    } else {  // tented arch: a core right above a delta
        const std::complex<float> core(cx + static_cast<float>(rng.Uniform(-20, 20)), cy + static_cast<float>(rng.Uniform(-30, 0)));
        s.cores.push_back(core);
        s.deltas.push_back(core + std::complex<float>(static_cast<float>(rng.Uniform(-8, 8)), static_cast<float>(rng.Uniform(45, 60))));
    }
    return s;
}

// Ridge direction (radians, modulo pi) of the zero-pole orientation model.
float OrientationAt(const Singularities& s, float x, float y) {
    const std::complex<float> z(x, y);
    float a = 0;
    // Each core adds and each delta subtracts the angle of the point as seen from it; halving
    // means a full turn around a core turns the flow by pi. The result is not reduced modulo pi;
    // callers do that.
    for (const auto& c : s.cores) a += std::arg(z - c);
    for (const auto& d : s.deltas) a -= std::arg(z - d);
    return 0.5f * a;
}

// One tap of an oriented filter at a fixed sub-pixel offset: the integer part
// is the same for every pixel, so the bilinear weights are precomputed.
struct Tap {
    int offset;  // index offset of the top-left neighbour
    // Bilinear weights of the four neighbours, each already multiplied by the tap weight, so
    // together they sum to that weight.
    float w00, w10, w01, w11;
};

// Orientations are quantised into 48 bins over pi, 3.75 degrees each.
constexpr int kBins = 48;

struct OrientedKernels {
    std::array<std::vector<Tap>, kBins> along;
    std::array<std::vector<Tap>, kBins> across;
};

Tap MakeTap(float dx, float dy, float weight, int stride) {
    const float fx = std::floor(dx), fy = std::floor(dy);
    const float ax = dx - fx, ay = dy - fy;
    Tap t;
    // Floor rather than truncation matters for negative offsets: dx = -0.3 gives neighbour -1 with
    // ax = 0.7.
    t.offset = static_cast<int>(fy) * stride + static_cast<int>(fx);
    t.w00 = weight * (1 - ax) * (1 - ay);
    t.w10 = weight * ax * (1 - ay);
    t.w01 = weight * (1 - ax) * ay;
    t.w11 = weight * ax * ay;
    return t;
}

OrientedKernels MakeKernels(float period, int stride) {
    OrientedKernels k;
    // With a 4.5-pixel period, sigma is about 2.0, so the outermost taps at ±5 still keep about
    // exp(-25/8.2) ≈ 0.05 of the Gaussian.
    const float sigma = period * 0.45f;
    for (int b = 0; b < kBins; ++b) {
        const float theta = kPi * static_cast<float>(b) / kBins;
        const float c = std::cos(theta), s = std::sin(theta);
        float sumAlong = 0;
        // Seven taps along (cos, sin) weighted exp(-i²/8) and divided by their sum, so smoothing
        // along the ridge leaves a constant field unchanged.
        for (int i = -3; i <= 3; ++i) sumAlong += std::exp(-static_cast<float>(i * i) / 8.0f);
        for (int i = -3; i <= 3; ++i)
            k.along[b].push_back(MakeTap(c * static_cast<float>(i), s * static_cast<float>(i), std::exp(-static_cast<float>(i * i) / 8.0f) / sumAlong, stride));
        // Gabor across the ridge, normalised to unit gain at the ridge frequency.
        std::vector<float> w;
        float gain = 0;
        for (int i = -5; i <= 5; ++i) {
            const float fi = static_cast<float>(i);
            // Across taps run along the normal (-sin, cos). gain is the response to a cosine of
            // this period centred on the pixel, and dividing every weight by it makes that
            // response exactly 1.
            const float g = std::exp(-fi * fi / (2 * sigma * sigma)) * std::cos(2 * kPi * fi / period);
            w.push_back(g);
            gain += g * std::cos(2 * kPi * fi / period);
        }
        for (int i = -5; i <= 5; ++i)
            k.across[b].push_back(MakeTap(-s * static_cast<float>(i), c * static_cast<float>(i), w[static_cast<size_t>(i + 5)] / gain, stride));
    }
    return k;
}

// The pixel kernels below work only on buffers local to one finger build, so
// they share nothing between threads; they are left out of thread-sanitizer
// instrumentation, which would make every build take seconds.
#define HALVARD_LOCAL_KERNEL __attribute__((no_sanitize("thread")))

// For each pixel, picks the tap list of its orientation bin and sums four bilinear samples per tap
// around its padded index. src and dst share the padded layout (stride w + 2·border). The border
// must exceed the largest tap reach by one, because p[stride + 1] lies one row and column past the
// floored offset. Border cells of dst are never written.
HALVARD_LOCAL_KERNEL void ApplyOrientedFilter(const float* src, float* dst, const uint8_t* bin, const Tap* const* taps, const int* tapCounts,
                                              int w, int h, int border, float gain, bool clampOut) {
    const int stride = w + 2 * border;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const int idx = (y + border) * stride + x + border;
            const int b = bin[y * w + x];
            const Tap* t = taps[b];
            float sum = 0;
            for (int i = 0; i < tapCounts[b]; ++i) {
                const float* p = src + idx + t[i].offset;
                sum += t[i].w00 * p[0] + t[i].w10 * p[1] + t[i].w01 * p[stride] + t[i].w11 * p[stride + 1];
            }
            sum *= gain;
            // Clamping to [-1, 1] after the 1.8 gain bounds the values, so fourteen rounds of
            // amplification cannot grow them without limit.
            if (clampOut) sum = sum < -1.0f ? -1.0f : (sum > 1.0f ? 1.0f : sum);
            dst[idx] = sum;
        }
    }
}

// Grows a ridge pattern from noise by repeated oriented filtering, on a
// half-resolution grid with a zero border wide enough for every tap.
std::vector<float> GrowRidges(Rng& rng, const Singularities& sing, float period, int w, int h) {
    constexpr int kBorder = 8;
    const int stride = w + 2 * kBorder;
    const int rows = h + 2 * kBorder;
    std::vector<float> a(static_cast<size_t>(stride * rows), 0.0f), b(a.size(), 0.0f);
    std::vector<uint8_t> bin(static_cast<size_t>(w * h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Half-grid pixel x covers master pixels 2x and 2x+1, so its orientation is taken at
            // master point 2x+1, where the singular points were placed.
            float theta = OrientationAt(sing, 2.0f * static_cast<float>(x) + 1.0f, 2.0f * static_cast<float>(y) + 1.0f);
            theta = std::fmod(theta, kPi);
            if (theta < 0) theta += kPi;
            // theta, now in [0, pi), rounds to the nearest bin, and the top wraps: theta just
            // under pi gives 48 % 48 = 0.
            bin[static_cast<size_t>(y * w + x)] = static_cast<uint8_t>(static_cast<int>(theta / kPi * kBins + 0.5f) % kBins);
            // The interior starts as uniform noise in [-1, 1]; the border stays 0 in both buffers.
            a[static_cast<size_t>((y + kBorder) * stride + x + kBorder)] = static_cast<float>(rng.Uniform(-1, 1));
        }
    // Tap offsets are built with this buffer's padded stride, so the kernels fit only this layout.
    const OrientedKernels k = MakeKernels(period, stride);
    std::array<const Tap*, kBins> along{}, across{};
    std::array<int, kBins> alongCount{}, acrossCount{};
    for (int i = 0; i < kBins; ++i) {
        along[static_cast<size_t>(i)] = k.along[static_cast<size_t>(i)].data();
        alongCount[static_cast<size_t>(i)] = static_cast<int>(k.along[static_cast<size_t>(i)].size());
        across[static_cast<size_t>(i)] = k.across[static_cast<size_t>(i)].data();
        acrossCount[static_cast<size_t>(i)] = static_cast<int>(k.across[static_cast<size_t>(i)].size());
    }
    // Each round smooths a along the ridge into b, then filters b across the ridge back into a, so
    // a holds the result after the loop.
    for (int it = 0; it < 14; ++it) {
        ApplyOrientedFilter(a.data(), b.data(), bin.data(), along.data(), alongCount.data(), w, h, kBorder, 1.0f, false);
        ApplyOrientedFilter(b.data(), a.data(), bin.data(), across.data(), acrossCount.data(), w, h, kBorder, 1.8f, true);
    }
    std::vector<float> out(static_cast<size_t>(w * h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) out[static_cast<size_t>(y * w + x)] = a[static_cast<size_t>((y + kBorder) * stride + x + kBorder)];
    return out;
}

// Zhang-Suen thinning of a binary image (1 = ridge), in place.
HALVARD_LOCAL_KERNEL void Thin(uint8_t* img, int* remove, int w, int h) {
    // Repeats both subpasses until neither removes anything. Each subpass collects candidates in
    // remove first and deletes them afterwards, so every test sees the image as the subpass began.
    // remove needs room for w*h ints, and the one-pixel frame is never tested.
    bool changed = true;
    while (changed) {
        changed = false;
        for (int pass = 0; pass < 2; ++pass) {
            int removeCount = 0;
            for (int y = 1; y < h - 1; ++y)
                for (int x = 1; x < w - 1; ++x) {
                    const int i = y * w + x;
                    if (!img[i]) continue;
                    const int p2 = img[i - w], p3 = img[i - w + 1], p4 = img[i + 1], p5 = img[i + w + 1], p6 = img[i + w],
                              p7 = img[i + w - 1], p8 = img[i - 1], p9 = img[i - w - 1];
                    const int bsum = p2 + p3 + p4 + p5 + p6 + p7 + p8 + p9;
                    // A candidate needs 2..6 ridge neighbours and exactly one 0-to-1 step going
                    // clockwise from north, p2 through p9 and back to p2.
                    if (bsum < 2 || bsum > 6) continue;
                    const int seq[9] = {p2, p3, p4, p5, p6, p7, p8, p9, p2};
                    int transitions = 0;
                    for (int j = 0; j < 8; ++j) transitions += (seq[j] == 0 && seq[j + 1] == 1);
                    if (transitions != 1) continue;
                    // The subpasses differ only in which neighbour products must be zero, so each
                    // strips a different side of a ridge.
                    if (pass == 0 ? (p2 * p4 * p6 != 0 || p4 * p6 * p8 != 0) : (p2 * p4 * p8 != 0 || p2 * p6 * p8 != 0)) continue;
                    remove[removeCount++] = i;
                }
            for (int r = 0; r < removeCount; ++r) img[remove[r]] = 0;
            changed = changed || removeCount > 0;
        }
    }
}

std::vector<Minutia> ExtractMinutiae(const FingerModel& f, Rng& rng) {
    const int w = FingerModel::kWidth, h = FingerModel::kHeight;
    std::vector<uint8_t> skel(static_cast<size_t>(w * h));
    // Negative ridge values become skeleton pixels (1).
    for (size_t i = 0; i < skel.size(); ++i) skel[i] = f.ridge[i] < 0 ? 1 : 0;
    std::vector<int> scratch(skel.size());
    Thin(skel.data(), scratch.data(), w, h);
    auto at = [&](int x, int y) { return (x >= 0 && y >= 0 && x < w && y < h) ? skel[static_cast<size_t>(y * w + x)] : uint8_t{0}; };
    static constexpr int kDx[8] = {1, 1, 0, -1, -1, -1, 0, 1};
    static constexpr int kDy[8] = {0, 1, 1, 1, 0, -1, -1, -1};
    std::vector<Minutia> found;
    for (int y = 2; y < h - 2; ++y)
        for (int x = 2; x < w - 2; ++x) {
            if (!at(x, y)) continue;
            // The pad ellipse shrunk by 22 pixels on each radius.
            const float ex = (static_cast<float>(x) - f.padCx) / (f.padRx - 22.0f);
            const float ey = (static_cast<float>(y) - f.padCy) / (f.padRy - 22.0f);
            if (ex * ex + ey * ey > 1.0f) continue;  // too close to the pad's edge to be trusted
            int crossings = 0;
            // Counts changes going round the eight neighbours and halves them. A lone neighbour to
            // the east gives 2 changes, so 1 (an ending); a fork gives 3; a plain ridge pixel
            // gives 2 and is skipped.
            for (int j = 0; j < 8; ++j) crossings += at(x + kDx[j], y + kDy[j]) != at(x + kDx[(j + 1) % 8], y + kDy[(j + 1) % 8]);
            crossings /= 2;
            if (crossings != 1 && crossings != 3) continue;
            // Direction: along the local ridge, pointing away from where the
            // skeleton mass lies for an ending and towards it for a fork.
            float sx = 0, sy = 0;
            for (int dy = -6; dy <= 6; ++dy)
                for (int dx = -6; dx <= 6; ++dx)
                    if ((dx || dy) && dx * dx + dy * dy <= 36 && at(x + dx, y + dy)) {
                        sx += static_cast<float>(dx);
                        sy += static_cast<float>(dy);
                    }
            // A balanced neighbourhood gives a zero mass vector and no direction, so the point is
            // dropped.
            if (sx == 0 && sy == 0) continue;
            const float massDir = std::atan2(sy, sx);
            Minutia m;
            m.x = static_cast<float>(x);
            m.y = static_cast<float>(y);
            m.bifurcation = crossings == 3;
            m.direction = NormalizeDirection(m.bifurcation ? massDir : massDir + kPi);
            // One weight draw for each point found, in scan order, so the number of points found
            // also shifts later uses of the finger's Rng.
            m.weight = static_cast<uint8_t>(rng.UniformInt(55, 100));
            found.push_back(m);
        }
    // Minutiae closer than a ridge period are breaks and spurs, not real ones.
    std::vector<bool> drop(found.size(), false);
    // Both members of every pair closer than one period are dropped. With a 9-pixel period, two
    // points 8 pixels apart both go. The pairwise check is quadratic in the count found.
    const float minDist2 = f.ridgePeriod * f.ridgePeriod;
    for (size_t i = 0; i < found.size(); ++i)
        for (size_t j = i + 1; j < found.size(); ++j) {
            const float dx = found[i].x - found[j].x, dy = found[i].y - found[j].y;
            if (dx * dx + dy * dy < minDist2) drop[i] = drop[j] = true;
        }
    std::vector<Minutia> kept;
    for (size_t i = 0; i < found.size(); ++i)
        if (!drop[i]) kept.push_back(found[i]);
    return kept;
}

}  // namespace

float FingerModel::RidgeAt(float x, float y) const {
    // Points outside [0, kWidth-1) × [0, kHeight-1), or NaN (every comparison fails), read as
    // valley. The strict upper bound keeps the p[kWidth + 1] neighbour on the canvas.
    if (!(x >= 0 && y >= 0 && x < static_cast<float>(kWidth - 1) && y < static_cast<float>(kHeight - 1))) return 1.0f;
    const int ix = static_cast<int>(x), iy = static_cast<int>(y);
    const float ax = x - static_cast<float>(ix), ay = y - static_cast<float>(iy);
    const float* p = ridge.data() + iy * kWidth + ix;
    return (p[0] * (1 - ax) + p[1] * ax) * (1 - ay) + (p[kWidth] * (1 - ax) + p[kWidth + 1] * ax) * ay;
}

std::shared_ptr<const FingerModel> BuildFingerModel(uint64_t seed, int32_t finger) {
    // The finger number goes through uint32_t first, so a negative finger is zero-extended to 64
    // bits, not sign-extended, before mixing.
    Rng rng(MixSeed(seed) ^ MixSeed(static_cast<uint64_t>(static_cast<uint32_t>(finger)) + 0x46494E47ull));
    auto model = std::make_shared<FingerModel>();
    FingerModel& f = *model;
    // Pad centre within 6 pixels of the canvas centre across and 0..14 pixels below it.
    f.padCx = FingerModel::kWidth / 2.0f + static_cast<float>(rng.Uniform(-6, 6));
    f.padCy = FingerModel::kHeight / 2.0f + static_cast<float>(rng.Uniform(0, 14));
    f.padRx = static_cast<float>(rng.Uniform(140, 158));
    f.padRy = static_cast<float>(rng.Uniform(192, 210));
    f.ridgePeriod = static_cast<float>(rng.Uniform(8.6, 10.2));
    const Singularities sing = ChooseSingularities(rng, f.padCx, f.padCy);

    const int hw = FingerModel::kWidth / 2, hh = FingerModel::kHeight / 2;
    // The grid is half size, so the period is halved too: a 9.4-pixel master period becomes 4.7
    // half-grid pixels.
    const std::vector<float> half = GrowRidges(rng, sing, f.ridgePeriod / 2.0f, hw, hh);
    f.ridge.resize(static_cast<size_t>(FingerModel::kWidth * FingerModel::kHeight));
    for (int y = 0; y < FingerModel::kHeight; ++y) {
        // Maps master pixel centres to half-grid coordinates and clamps them. y0 is capped at hh-2
        // so the p[hw] row stays inside. At y = 447, hy is clamped to 223, y0 is 222, and ay = 1.
        const float hy = std::clamp((static_cast<float>(y) - 0.5f) / 2.0f, 0.0f, static_cast<float>(hh - 1));
        const int y0 = std::min(static_cast<int>(hy), hh - 2);
        const float ay = hy - static_cast<float>(y0);
        for (int x = 0; x < FingerModel::kWidth; ++x) {
            const float hx = std::clamp((static_cast<float>(x) - 0.5f) / 2.0f, 0.0f, static_cast<float>(hw - 1));
            const int x0 = std::min(static_cast<int>(hx), hw - 2);
            const float ax = hx - static_cast<float>(x0);
            const float* p = half.data() + y0 * hw + x0;
            f.ridge[static_cast<size_t>(y * FingerModel::kWidth + x)] =
                (p[0] * (1 - ax) + p[1] * ax) * (1 - ay) + (p[hw] * (1 - ax) + p[hw + 1] * ax) * ay;
        }
    }
    // Minutiae need the finished full-size ridge field and draw more from the Rng. MasterFlow
    // returns an empty field if ridge is not yet filled, so both must come last.
    f.minutiae = ExtractMinutiae(f, rng);
    f.flow = MasterFlow(f);
    return model;
}

// A hit splices the entry to the front, so the back is always the least recently used. Lookup is a
// linear scan of at most 24 entries.
std::shared_ptr<const FingerModel> CachedFingerModel(uint64_t seed, int32_t finger) {
    static std::mutex mutex;
    static std::list<std::pair<std::pair<uint64_t, int32_t>, std::shared_ptr<const FingerModel>>> cache;
    constexpr size_t kCapacity = 24;
    const auto key = std::make_pair(seed, finger);
    {
        std::lock_guard lock(mutex);
        for (auto it = cache.begin(); it != cache.end(); ++it)
            if (it->first == key) {
                // splice relinks the node in place. The returned shared_ptr keeps the model alive
                // even if the entry is evicted later.
                cache.splice(cache.begin(), cache, it);
                return cache.front().second;
            }
    }
    // Built outside the lock: two threads may build the same finger once each.
    auto model = BuildFingerModel(seed, finger);
    std::lock_guard lock(mutex);
    // If two threads build the same finger, both entries are stored. Lookups find the newer one
    // first, and the older one ages out.
    cache.emplace_front(key, model);
    if (cache.size() > kCapacity) cache.pop_back();
    return model;
}

}  // namespace halvard::fingerprint
