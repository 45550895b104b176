#include "vask_ui/actions_bus/service.hpp"

#include <utility>

namespace vask_ui::actions_bus {

Service::Service(std::string_view application_id) : Service(application_id, session_bus_address()) {}

Service::Service(std::string_view application_id, std::optional<std::string> address)
    : queue_([this] { wake_.wake(); }),
      pump_(queue_, [this] { wake_.wake(); }),
      bus_(std::make_unique<BusOwner>(std::string(application_id), std::move(address), queue_)) {}

Service::~Service() {
    // Calls that never reached the UI thread are answered by their responders as they go.
    (void)queue_.close();
    pump_.finish();
    bus_.reset();
}

}  // namespace vask_ui::actions_bus
