// A scripted fake sensor library module for page tests.
//
// It is a real module descriptor (an entry point table indexed by ordinal), so
// pages bind to it exactly as to any sensor library. Every call is recorded
// with its arguments; every entry point answers through a replaceable script
// (a std::function with the entry point's own signature). The defaults behave
// like a small, healthy sensor.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "sdk/sensor_module_abi.h"

namespace testing_support {

class FakeSensorLibrary {
public:
    FakeSensorLibrary();
    ~FakeSensorLibrary();
    FakeSensorLibrary(const FakeSensorLibrary&) = delete;
    FakeSensorLibrary& operator=(const FakeSensorLibrary&) = delete;

    // The module descriptor. Only one fake exists at a time.
    const HalvardSensorModule& Module() const { return module_; }
    // Removes an entry point from the table (binding tests).
    void RemoveOrdinal(int ordinal);

    // Every call as "Name(arg, arg, ...)", in order, from every thread.
    std::vector<std::string> Calls() const;
    std::vector<std::string> CallsNamed(const std::string& name) const;  // "QRVHT330SetMode(603" prefixes too
    void ClearCalls();

    // SensorAbort calls so far, from every thread. A capture script can block
    // like a sensor waiting for a finger until the count reaches a value
    // (false when the time ran out first).
    int AbortCount() const;
    bool WaitForAbort(int count, std::chrono::milliseconds timeout = std::chrono::seconds(10)) const;

    // The calling thread's failure code for byte results: scripts set it.
    static void SetLastError(int32_t code);

    // Geometry the default image-size answer reports.
    uint16_t imageWidth = 8;
    uint16_t imageHeight = 6;
    uint16_t versionWord = 0x0201;
    int32_t frameRate = 250;
    int32_t swipeVerdict = 0;
    int32_t matchScore = 77;
    int32_t minutia = 42;
    int32_t deviceCount = 1;
    int32_t enrollType = 23;
    // The default translation: success (>= 0) -> 1, a negative result -> -(low 14 bits).
    static int32_t DefaultTranslate(int32_t result);

    // Scripts. Each may be replaced; a SetMode script returns nullopt to fall
    // back to the default answer for that code.
    std::function<int32_t()> sensorOpen = [] { return 0; };
    std::function<int32_t(uint8_t*, uint8_t*, uint8_t*, int32_t*, int32_t)> captureImage;
    std::function<int32_t(uint8_t* const*, uint8_t*, int32_t*)> createEnrollTemplate;
    std::function<int32_t(const uint8_t*)> identifyBegin = [](const uint8_t*) { return 0; };
    std::function<int32_t(const uint8_t*)> matchTemplate = [](const uint8_t*) { return -1; };
    std::function<int32_t(int32_t)> pbaLogonTest = [](int32_t) { return 0; };
    std::function<int32_t()> devicePresent = [] { return 0; };
    std::function<std::optional<int32_t>(int32_t, void*, void*)> setMode;
    std::function<int32_t()> navigationStart = [] { return 0; };
    std::function<int32_t()> navigationStop = [] { return 0; };
    // PBA and LED byte calls: one script per entry point name; default 1.
    std::function<uint8_t(const std::string& name, const std::vector<intptr_t>& args)> byteCall;
    std::function<int32_t(int32_t*)> isLedEnable = [](int32_t* e) { *e = 1; return 0; };

    // What list_devices reports (index, can_capture, name, driver), and the
    // result it returns: the number of devices, or a failure code when set.
    std::vector<HalvardDeviceInfo> devices = {{0, 1, "Fake sensor", "fake"}};
    std::optional<int32_t> listDevicesFailure;
    // What last_error_text reports for every thread, unless a call of the
    // thread set the thread's own text (SetLastErrorText).
    std::string lastErrorText;
    // The calling thread's text for the call in progress: a script sets it
    // while failing. Like a module, every entry point forgets the thread's
    // text as it starts, so the text lives only until the thread's next call.
    static void SetLastErrorText(std::string text);
    // How often shutdown was called.
    std::atomic<int> shutdownCount{0};

    // Navigation registrations as the library holds them.
    HalvardNavigationCallback navigationCallback = nullptr;
    void* navigationContext = nullptr;
    HalvardTouchNavigationCallback touchCallback = nullptr;
    void* touchContext = nullptr;

    // The capture buffer registered with code 603 (p1 -> 0).
    uint8_t* captureBuffer = nullptr;
    // Pixels the default capture writes: value of pixel i = pattern(i).
    std::function<uint8_t(std::size_t)> pixelPattern = [](std::size_t i) { return uint8_t(i); };

    // Used by the trampolines.
    static FakeSensorLibrary& Instance();
    void Record(std::string call);
    void RecordAbort();
    int32_t DefaultSetMode(int32_t code, void* p1, void* p2);
    int32_t DefaultCapture(uint8_t* features, int32_t* featureLength);

private:
    HalvardSensorModule module_{};
    std::vector<HalvardAnyFn> table_;
    mutable std::mutex mutex_;
    std::vector<std::string> calls_;
    mutable std::condition_variable aborted_;
    int aborts_ = 0;
};

// One entry of a module's device list.
HalvardDeviceInfo Device(int32_t index, int32_t canCapture, const char* name, const char* driver);

}  // namespace testing_support
