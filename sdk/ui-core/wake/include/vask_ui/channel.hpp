#pragma once

// An unbounded channel with many senders and one receiver. The receiver is polled without
// blocking on the UI thread; every send, and the last sender going away, wakes the loop, so the
// loop never has to poll for an answer. A send to a dropped receiver is quietly discarded.

#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <variant>

#include "vask_ui/wake/wake.hpp"

namespace vask_ui::channel {

template <typename T>
class Sender;
template <typename T>
class Receiver;

namespace detail {

template <typename T>
struct Shared {
    std::mutex mutex;
    std::deque<T> queue;
    std::size_t senders = 0;
    bool receiver_alive = true;
    wake::WakeHandle wake;
};

}  // namespace detail

struct Empty {};
struct Disconnected {};

// What try_receive found: a value, nothing yet, or nothing ever again (every sender has gone).
template <typename T>
using TryReceive = std::variant<T, Empty, Disconnected>;

template <typename T>
class Sender {
public:
    Sender(const Sender& other) : shared_(other.shared_) { attach(); }
    Sender& operator=(const Sender& other) {
        if (this != &other) {
            detach();
            shared_ = other.shared_;
            attach();
        }
        return *this;
    }
    Sender(Sender&& other) noexcept : shared_(std::move(other.shared_)) {}
    Sender& operator=(Sender&& other) noexcept {
        if (this != &other) {
            detach();
            shared_ = std::move(other.shared_);
        }
        return *this;
    }
    ~Sender() { detach(); }

    Sender clone() const { return *this; }

    // False when the receiver has gone; the value is dropped.
    bool send(T value) const {
        if (!shared_) return false;
        {
            std::lock_guard lock(shared_->mutex);
            if (!shared_->receiver_alive) return false;
            shared_->queue.push_back(std::move(value));
        }
        shared_->wake.wake();
        return true;
    }

private:
    template <typename U>
    friend std::pair<Sender<U>, Receiver<U>> make_channel();

    explicit Sender(std::shared_ptr<detail::Shared<T>> shared) : shared_(std::move(shared)) { attach(); }

    void attach() {
        if (!shared_) return;
        std::lock_guard lock(shared_->mutex);
        ++shared_->senders;
    }
    // The last sender going is news too: the receiver learns that nothing will ever come, so
    // the loop is woken for it as for a value.
    void detach() {
        if (!shared_) return;
        bool last = false;
        {
            std::lock_guard lock(shared_->mutex);
            last = --shared_->senders == 0 && shared_->receiver_alive;
        }
        if (last) shared_->wake.wake();
        shared_.reset();
    }

    std::shared_ptr<detail::Shared<T>> shared_;
};

template <typename T>
class Receiver {
public:
    Receiver(const Receiver&) = delete;
    Receiver& operator=(const Receiver&) = delete;
    Receiver(Receiver&& other) noexcept : shared_(std::move(other.shared_)) {}
    Receiver& operator=(Receiver&& other) noexcept {
        if (this != &other) {
            close();
            shared_ = std::move(other.shared_);
        }
        return *this;
    }
    ~Receiver() { close(); }

    TryReceive<T> try_receive() {
        std::lock_guard lock(shared_->mutex);
        if (!shared_->queue.empty()) {
            T value = std::move(shared_->queue.front());
            shared_->queue.pop_front();
            return TryReceive<T>(std::in_place_index<0>, std::move(value));
        }
        if (shared_->senders == 0) return Disconnected{};
        return Empty{};
    }

    // A convenience for callers that do not care why nothing came.
    std::optional<T> try_take() {
        TryReceive<T> r = try_receive();
        if (T* value = std::get_if<0>(&r)) return std::move(*value);
        return std::nullopt;
    }

private:
    template <typename U>
    friend std::pair<Sender<U>, Receiver<U>> make_channel();

    explicit Receiver(std::shared_ptr<detail::Shared<T>> shared) : shared_(std::move(shared)) {}

    void close() {
        if (!shared_) return;
        std::deque<T> undelivered;  // destroyed outside the lock: a value may own a sender
        {
            std::lock_guard lock(shared_->mutex);
            shared_->receiver_alive = false;
            undelivered.swap(shared_->queue);
        }
        shared_.reset();
    }

    std::shared_ptr<detail::Shared<T>> shared_;
};

template <typename T>
std::pair<Sender<T>, Receiver<T>> make_channel() {
    auto shared = std::make_shared<detail::Shared<T>>();
    return {Sender<T>(shared), Receiver<T>(shared)};
}

}  // namespace vask_ui::channel
