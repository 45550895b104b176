#pragma once

// A value shared between a control and the surface: the value under a reader-writer lock, a
// version counter and the toolkit's wake handle, asked before every publication.

#include <cstdint>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <shared_mutex>

#include "vask_ui/wake/wake.hpp"

namespace vask_ui::local_state {

template <typename T>
struct LocalStateInner {
    explicit LocalStateInner(T initial) : value(std::move(initial)) {}

    wake::WakeHandle wake;  // made first, then the cell around it
    mutable std::shared_mutex lock;
    T value;
    std::uint64_t version = 0;
};

}  // namespace vask_ui::local_state

namespace vask_ui::widget {

template <typename T>
class LocalState {
public:
    // A handle to a new cell at version 0.
    explicit LocalState(T initial)
        : inner_(std::make_shared<local_state::LocalStateInner<T>>(std::move(initial))) {}

    T get() const {
        std::shared_lock guard(inner_->lock);
        return inner_->value;
    }

    // The new version when the value was stored; absent when the wake handle refused or the
    // version cannot grow any further.
    std::optional<std::uint64_t> publish(T value) const {
        // Asked before the lock, so the wake handle is never called while the lock is held.
        if (!inner_->wake.authorize_publication()) return std::nullopt;
        std::unique_lock guard(inner_->lock);
        if (inner_->version == std::numeric_limits<std::uint64_t>::max()) return std::nullopt;
        inner_->value = std::move(value);
        return ++inner_->version;
    }

    std::uint64_t version() const {
        std::shared_lock guard(inner_->lock);
        return inner_->version;
    }

    // The toolkit's side of the cell (tests use it to refuse publications or fill the version).
    local_state::LocalStateInner<T>& inner() const { return *inner_; }
    bool shares_cell_with(const LocalState& other) const { return inner_ == other.inner_; }

private:
    std::shared_ptr<local_state::LocalStateInner<T>> inner_;
};

}  // namespace vask_ui::widget
