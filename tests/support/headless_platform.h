// The platform for tests: a GUI-thread pump the test drives, message boxes
// that are recorded instead of shown, and a pointer that records its moves.
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "platform/dispatcher.h"
#include "platform/message_box.h"
#include "platform/pointer.h"

namespace testing_support {

class HeadlessDispatcher : public platform::Dispatcher {
public:
    ~HeadlessDispatcher() override { Shutdown(); }
    // Runs queued work on this (the GUI) thread until done() holds or the time
    // is up; returns done().
    bool PumpUntil(const std::function<bool()>& done,
                   std::chrono::milliseconds timeout = std::chrono::seconds(20));
    // Runs whatever is queued now.
    void PumpOnce() { Drain(); }

protected:
    void WakeGuiThread() override;

private:
    std::mutex mutex_;
    std::condition_variable wake_;
    bool pending_ = false;
};

struct RecordedBox {
    std::string caption;
    std::string text;
};

class RecordingMessageBoxes : public platform::MessageBoxPresenter {
public:
    void ShowWarning(std::string_view caption, std::string_view text) override {
        boxes.push_back({std::string(caption), std::string(text)});
    }
    std::vector<std::string> Texts() const {
        std::vector<std::string> t;
        for (const auto& b : boxes) t.push_back(b.text);
        return t;
    }
    std::vector<RecordedBox> boxes;
};

class RecordingPointer : public platform::PointerInjector {
public:
    void MoveRelative(int dx, int dy) override {
        std::lock_guard lock(mutex_);
        moves_.emplace_back(dx, dy);
    }
    std::vector<std::pair<int, int>> Moves() const {
        std::lock_guard lock(mutex_);
        return moves_;
    }

private:
    mutable std::mutex mutex_;
    std::vector<std::pair<int, int>> moves_;
};

}  // namespace testing_support
