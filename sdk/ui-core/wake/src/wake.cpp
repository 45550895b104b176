/*
 * Holds one process-wide loop waker behind a mutex and lets each WakeHandle call it. A handle's
 * closed flag sits in shared state, so closing it also silences its copies, while the waker stays
 * installed for other handles.
 */
#include "vask_ui/wake/wake.hpp"

#include <mutex>

namespace vask_ui::wake {
namespace {

std::mutex& waker_mutex() {
    static std::mutex m;
    return m;
}

std::function<void()>& waker_slot() {
    static std::function<void()> w;
    return w;
}

void call_waker() {
    std::function<void()> waker;
    {
        std::lock_guard lock(waker_mutex());
        // Copied so that the waker runs with the mutex released; a waker that installs or removes
        // one would otherwise deadlock.
        waker = waker_slot();
    }
    if (waker) waker();
}

}  // namespace

WakeHandle::WakeHandle() : state_(std::make_shared<State>()) {}

bool WakeHandle::authorize_publication() const {
    if (state_->closed.load(std::memory_order_acquire)) return false;
    call_waker();
    return true;
}

void WakeHandle::wake() const {
    if (!state_->closed.load(std::memory_order_acquire)) call_waker();
}

void WakeHandle::close() { state_->closed.store(true, std::memory_order_release); }

bool WakeHandle::is_closed() const { return state_->closed.load(std::memory_order_acquire); }

void install_loop_waker(std::function<void()> waker) {
    std::lock_guard lock(waker_mutex());
    waker_slot() = std::move(waker);
}

void remove_loop_waker() {
    std::lock_guard lock(waker_mutex());
    waker_slot() = nullptr;
}

}  // namespace vask_ui::wake
