#pragma once

// Calls into the print service and the scanner library that may never come back. Each runs on a
// thread of its own and the caller waits for it only until a deadline; past it the caller goes on
// without an answer and the call's thread finishes (or hangs) alone, its answer dropped.

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "vask_ui/thread/spawn.hpp"

namespace pagewell::jobs {

using Clock = std::chrono::steady_clock;

template <typename T>
class DeadlineCall {
public:
    // Starts `work` on a new thread. A thread that cannot start, or work that throws, gives no
    // answer, as a call that never returns would.
    static DeadlineCall start(std::string_view thread_name, std::function<T()> work) {
        auto state = std::make_shared<State>();
        const bool started = vask_ui::thread::spawn_job(
            thread_name, {[state, work = std::move(work)] { state->finish(work()); },
                          [state](std::string_view) { state->finish(std::nullopt); }});
        if (!started) state->finish(std::nullopt);
        return DeadlineCall(std::move(state));
    }

    // The answer once the call has returned; absent when it has not by `deadline`, or gave none.
    // Every caller gets its own copy.
    std::optional<T> wait_until(Clock::time_point deadline) const {
        std::unique_lock lock(state_->mutex);
        state_->arrived.wait_until(lock, deadline, [&] { return state_->done; });
        if (!state_->done) return std::nullopt;
        return state_->answer;
    }

    bool finished() const {
        std::lock_guard lock(state_->mutex);
        return state_->done;
    }

private:
    struct State {
        std::mutex mutex;
        std::condition_variable arrived;
        std::optional<T> answer;
        bool done = false;

        void finish(std::optional<T> given) {
            {
                std::lock_guard lock(mutex);
                answer = std::move(given);
                done = true;
            }
            arrived.notify_all();
        }
    };
    explicit DeadlineCall(std::shared_ptr<State> state) : state_(std::move(state)) {}
    std::shared_ptr<State> state_;
};

// One call at a time, shared by everyone who asks while it runs. For calls that may outlast
// their askers (nothing can interrupt them, or only their own bound ends them): one that runs
// long holds one thread, however often it is asked for again, and each asker still stops
// waiting at its own deadline. Once the call has returned, the next ask starts a fresh one.
template <typename T>
class SharedDeadlineCall {
public:
    SharedDeadlineCall(std::string thread_name, std::function<T()> work)
        : thread_name_(std::move(thread_name)), work_(std::move(work)) {}

    // The call that runs now, started when none does.
    DeadlineCall<T> current() {
        std::lock_guard lock(mutex_);
        if (!running_ || running_->finished()) running_ = DeadlineCall<T>::start(thread_name_, work_);
        return *running_;
    }

    std::optional<T> wait_until(Clock::time_point deadline) { return current().wait_until(deadline); }

private:
    std::string thread_name_;
    std::function<T()> work_;
    std::mutex mutex_;
    std::optional<DeadlineCall<T>> running_;
};

}  // namespace pagewell::jobs
