#pragma once

// Calls waiting for the UI thread. The bus thread puts them in and wakes the loop; the loop
// takes a few each round. Neither side ever waits for the other beyond this short lock.

#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <vector>

#include "vask_ui/actions_bus/request.hpp"

namespace vask_ui::actions_bus {

class RequestQueue {
public:
    // More waiting calls than this are refused at once rather than queued without end.
    static constexpr std::size_t kMaxWaiting = 256;

    // `wake` is called after each call put in; it must be cheap and must not block.
    explicit RequestQueue(std::function<void()> wake);

    enum class Put { Queued, Full, Closed };
    // Unless Queued, the call stays with the caller.
    Put put(Pending& pending);
    // Up to `most` calls, oldest first.
    std::vector<Pending> take(std::size_t most);
    bool empty() const;
    // Refuses every later call and hands back those still waiting.
    std::vector<Pending> close();

private:
    std::function<void()> wake_;
    mutable std::mutex mutex_;
    std::deque<Pending> waiting_;
    bool closed_ = false;
};

}  // namespace vask_ui::actions_bus
