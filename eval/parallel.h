// Runs fn(i) for i in [0, count) on `threads` threads, each taking the next
// index as it gets free; once a stop is requested no further index is begun.
#pragma once

#include <algorithm>
#include <atomic>
#include <stop_token>
#include <thread>
#include <vector>

namespace halvard::eval {

template <typename Fn> void ParallelFor(size_t count, int threads, Fn fn, std::stop_token stop = {}) {
    std::atomic<size_t> next{0};
    auto work = [&] {
        for (size_t i = next++; i < count && !stop.stop_requested(); i = next++) fn(i);
    };
    std::vector<std::jthread> pool;
    for (int t = 1; t < std::max(threads, 1); ++t) pool.emplace_back(work);
    work();
}

}  // namespace halvard::eval
