// A result that another thread delivers once, and a bounded wait for it. The
// state is shared, so a result that arrives after the waiter gave up lands
// harmlessly.
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

namespace halvard::fprint {

template <typename T> class Completion {
public:
    std::function<void(T)> Setter() const {
        return [state = state_](T value) {
            {
                std::lock_guard lock(state->mutex);
                if (state->value) return;
                state->value = std::move(value);
            }
            state->ready.notify_all();
        };
    }

    std::optional<T> WaitFor(std::chrono::milliseconds limit) const {
        std::unique_lock lock(state_->mutex);
        state_->ready.wait_for(lock, limit, [&] { return state_->value.has_value(); });
        return state_->value;
    }

private:
    struct State {
        std::mutex mutex;
        std::condition_variable ready;
        std::optional<T> value;
    };
    std::shared_ptr<State> state_ = std::make_shared<State>();
};

}  // namespace halvard::fprint
