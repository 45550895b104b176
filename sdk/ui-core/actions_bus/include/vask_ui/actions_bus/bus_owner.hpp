#pragma once

// The action service's presence on the session bus: a thread of its own with its own GLib main
// context that connects, exports the actions object, owns the application's bus name and takes
// the calls. It checks each call's texts against the input limits itself and hands only the
// calls that pass to the request queue; it never touches a widget. Starting never makes the
// window wait: with no session bus, or the name already owned by another process, it says so
// once on standard error and serves nothing.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "vask_ui/actions_bus/request_queue.hpp"

namespace vask_ui::actions_bus {

// Where the service is found, made from the application id "org.example.App": the bus name
// "org.example.App", the object "/org/example/App" and the interface "org.example.Actions".
struct BusNames {
    std::string bus_name;
    std::string object_path;
    std::string interface_name;
};
// Absent when the id cannot name a service on the bus.
std::optional<BusNames> bus_names_for(std::string_view application_id);

// The session bus's address as the environment gives it, without starting a bus of its own:
// DBUS_SESSION_BUS_ADDRESS, else the per-user socket under XDG_RUNTIME_DIR. Absent when neither.
std::optional<std::string> session_bus_address();

class BusOwner {
public:
    enum class State { Starting, Serving, Off };

    // `address` absent: no session bus. The queue must outlive the owner.
    BusOwner(std::string application_id, std::optional<std::string> address, RequestQueue& queue);
    // Stops taking calls, lets the replies already handed over go out, and leaves the bus.
    ~BusOwner();
    BusOwner(const BusOwner&) = delete;
    BusOwner& operator=(const BusOwner&) = delete;

    State state() const;
    // Waits until the start has settled one way or the other, or the time has passed.
    State wait_until_settled(std::chrono::milliseconds timeout) const;
    // Why the service is off; empty while it is not.
    std::string off_reason() const;

    struct Serving;  // what the method calls reach, on the bus thread

private:
    void run(std::string application_id, std::optional<std::string> address);
    void settle(State state, std::string reason = {});

    struct Loop;  // the bus thread's GLib side, kept out of this header

    RequestQueue& queue_;
    std::unique_ptr<Loop> loop_;
    std::atomic<bool> stop_{false};
    mutable std::mutex mutex_;
    mutable std::condition_variable settled_;
    State state_ = State::Starting;
    std::string reason_;
    std::thread thread_;
};

}  // namespace vask_ui::actions_bus
