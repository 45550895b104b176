#pragma once

#include <atomic>
#include <functional>
#include <memory>

namespace vask_ui::wake {

// Lets a value published from any thread reach the UI loop without waiting for the next input
// event. The loop installs a waker while it runs; with none installed (tests, before the window
// opens) publications are allowed and nothing is woken.
class WakeHandle {
public:
    WakeHandle();

    // Asked before each publication; false refuses it. Allowing it also wakes the loop, so the
    // change is seen at once.
    bool authorize_publication() const;
    // Wakes the loop without a publication (a message sent on a channel).
    void wake() const;
    // A closed handle refuses every publication from then on (the window has gone).
    void close();
    bool is_closed() const;

private:
    struct State {
        std::atomic<bool> closed{false};
    };
    std::shared_ptr<State> state_;
};

// The loop's waker: called from any thread, must be cheap and must not block.
void install_loop_waker(std::function<void()> waker);
void remove_loop_waker();

}  // namespace vask_ui::wake
