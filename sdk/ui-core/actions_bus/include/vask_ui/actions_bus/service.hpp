#pragma once

// The window's action service: while the window runs, other processes of the session list its
// resources and invoke their actions over the session bus. The loop creates one for the window
// and calls pump once per round; everything else happens on the service's own thread.

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "vask_ui/actions_bus/bus_owner.hpp"
#include "vask_ui/actions_bus/pump.hpp"
#include "vask_ui/actions_bus/request_queue.hpp"
#include "vask_ui/wake/wake.hpp"

namespace vask_ui::actions_bus {

class Service {
public:
    // Starts serving under the application id on the session bus the environment names;
    // returns at once. A call wakes the loop through the installed loop waker.
    explicit Service(std::string_view application_id);
    // The same on the given bus address (absent: no bus).
    Service(std::string_view application_id, std::optional<std::string> address);
    // Answers every call still waiting, then leaves the bus.
    ~Service();
    Service(const Service&) = delete;
    Service& operator=(const Service&) = delete;

    // True when the tree may have changed (see Pump).
    bool pump(widget::Widget& root) { return pump_.pump(root); }
    const BusOwner& bus() const { return *bus_; }

private:
    wake::WakeHandle wake_;
    RequestQueue queue_;
    Pump pump_;
    std::unique_ptr<BusOwner> bus_;
};

}  // namespace vask_ui::actions_bus
