/*
 * Passes calls between threads through a bounded, first-in first-out queue guarded by one mutex.
 * Closing is final: it hands back what still waits, and later puts are turned away.
 */
#include "vask_ui/actions_bus/request_queue.hpp"

#include <utility>

namespace vask_ui::actions_bus {

RequestQueue::RequestQueue(std::function<void()> wake) : wake_(std::move(wake)) {}

// The call is moved from only when Queued is returned; after Closed or Full the caller still holds
// it and can answer it.
RequestQueue::Put RequestQueue::put(Pending& pending) {
    {
        std::lock_guard lock(mutex_);
        if (closed_) return Put::Closed;
        if (waiting_.size() >= kMaxWaiting) return Put::Full;
        waiting_.push_back(std::move(pending));
    }
    // The lock is released first, so the wake callback may use the queue without deadlock.
    if (wake_) wake_();
    return Put::Queued;
}

std::vector<Pending> RequestQueue::take(std::size_t most) {
    std::vector<Pending> out;
    std::lock_guard lock(mutex_);
    while (!waiting_.empty() && out.size() < most) {
        out.push_back(std::move(waiting_.front()));
        waiting_.pop_front();
    }
    return out;
}

bool RequestQueue::empty() const {
    std::lock_guard lock(mutex_);
    return waiting_.empty();
}

std::vector<Pending> RequestQueue::close() {
    std::vector<Pending> out;
    std::lock_guard lock(mutex_);
    closed_ = true;
    for (Pending& pending : waiting_) out.push_back(std::move(pending));
    waiting_.clear();
    return out;
}

}  // namespace vask_ui::actions_bus
