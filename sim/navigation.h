// Navigation mode: a thread of the library's own that reports finger motion
// to the registered callbacks until it is stopped.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>

#include "sensor_module_abi.h"

namespace halvard::sim {

class NavigationPump {
public:
    // Tells whether a finger lies on the sensor (read on the pump thread).
    explicit NavigationPump(std::function<bool()> fingerPresent) : fingerPresent_(std::move(fingerPresent)) {}
    ~NavigationPump() { Stop(); }
    NavigationPump(const NavigationPump&) = delete;
    NavigationPump& operator=(const NavigationPump&) = delete;

    void SetCallback(HalvardNavigationCallback cb, void* context);
    void SetTouchCallback(HalvardTouchNavigationCallback cb, void* context);

    // Starts the thread (restarts it when running). Refused (false) when
    // called from a callback: the pump thread cannot join or replace itself.
    bool Start();
    // Stops and joins the thread; false when called from a callback (the
    // thread then ends after that callback returns, and Running() turns false
    // as it ends).
    bool Stop();
    bool Running() const { return running_.load(); }

    static constexpr int kEventIntervalMs = 20;  // 50 reports a second
    static constexpr int kStrokeMs = 900;        // finger moving on the sensor
    static constexpr int kLiftMs = 400;          // finger lifted between strokes

private:
    void Run();
    void StopLocked();  // requests the stop and joins; controlMutex_ held, not on the pump thread
    void Deliver(bool touching, int32_t x, int32_t y);
    // Holds the delivery lock unless called from the pump thread itself.
    std::unique_lock<std::mutex> LockDelivery();

    std::function<bool()> fingerPresent_;
    std::mutex deliveryMutex_;  // held while a callback runs and while callbacks change
    HalvardNavigationCallback callback_ = nullptr;
    void* callbackContext_ = nullptr;
    HalvardTouchNavigationCallback touchCallback_ = nullptr;
    void* touchContext_ = nullptr;

    std::mutex controlMutex_;  // serialises Start and Stop
    std::mutex stateMutex_;
    std::condition_variable wake_;
    bool stopRequested_ = false;
    std::atomic<bool> running_{false};
    std::thread thread_;
    std::atomic<std::thread::id> pumpThreadId_{};
};

}  // namespace halvard::sim
