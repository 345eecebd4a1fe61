#include "navigation.h"

#include <chrono>
#include <cmath>
#include <numbers>

namespace halvard::sim {

std::unique_lock<std::mutex> NavigationPump::LockDelivery() {
    if (std::this_thread::get_id() == pumpThreadId_.load()) return {};
    return std::unique_lock(deliveryMutex_);
}

void NavigationPump::SetCallback(HalvardNavigationCallback cb, void* context) {
    auto lock = LockDelivery();
    callback_ = cb;
    callbackContext_ = context;
}

void NavigationPump::SetTouchCallback(HalvardTouchNavigationCallback cb, void* context) {
    auto lock = LockDelivery();
    touchCallback_ = cb;
    touchContext_ = context;
}

bool NavigationPump::Start() {
    // From a callback the thread that would have to be joined is the calling
    // one; assigning over its still joinable std::thread would terminate.
    if (std::this_thread::get_id() == pumpThreadId_.load()) return false;
    std::lock_guard control(controlMutex_);
    StopLocked();
    {
        std::lock_guard lock(stateMutex_);
        stopRequested_ = false;
    }
    running_ = true;
    thread_ = std::thread([this] { Run(); });
    return true;
}

bool NavigationPump::Stop() {
    if (std::this_thread::get_id() == pumpThreadId_.load()) {
        std::lock_guard lock(stateMutex_);
        stopRequested_ = true;
        return false;
    }
    std::lock_guard control(controlMutex_);
    StopLocked();
    return true;
}

void NavigationPump::StopLocked() {
    {
        std::lock_guard lock(stateMutex_);
        stopRequested_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable()) thread_.join();
    running_ = false;
}

void NavigationPump::Deliver(bool touching, int32_t x, int32_t y) {
    std::lock_guard lock(deliveryMutex_);
    if (callback_ && touching) callback_(x, y, callbackContext_);
    if (touchCallback_) touchCallback_(touching ? 1 : 0, x, y, touchContext_);
}

void NavigationPump::Run() {
    pumpThreadId_ = std::this_thread::get_id();
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    auto next = start;
    bool wasTouching = false;
    for (;;) {
        next += std::chrono::milliseconds(kEventIntervalMs);
        {
            std::unique_lock lock(stateMutex_);
            if (wake_.wait_until(lock, next, [this] { return stopRequested_; })) break;
        }
        // The finger strokes around a circle: x in sensor columns, y in
        // twelfths of a row (the sensor resolves motion along the swipe finely).
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
        const long cycle = ms % (kStrokeMs + kLiftMs);
        const bool touching = cycle < kStrokeMs && fingerPresent_();
        if (touching) {
            const double phase = 2.0 * std::numbers::pi * static_cast<double>(ms) / 2400.0;
            Deliver(true, static_cast<int32_t>(std::lround(4.0 * std::cos(phase))), static_cast<int32_t>(std::lround(48.0 * std::sin(phase))));
        } else if (wasTouching) {
            Deliver(false, 0, 0);  // the lift is reported once
        }
        wasTouching = touching;
    }
    pumpThreadId_ = std::thread::id{};
    // Also when a callback asked for the stop: nobody joins the thread before
    // the next Start or Stop, but it no longer navigates.
    running_ = false;
}

}  // namespace halvard::sim
