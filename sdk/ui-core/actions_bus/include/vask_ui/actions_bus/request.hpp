#pragma once

// One call of the action service as it travels from the bus thread to the UI thread, and the
// answer that travels back.

#include <cstdint>
#include <memory>
#include <string>
#include <variant>
#include <vector>

namespace vask_ui::actions_bus {

struct ListResources {};

struct Invoke {
    std::string resource_id;
    std::string action_name;
    std::string arguments;  // a JSON object, or empty for none
};

struct InvokeOperation {
    std::uint8_t kind = 0;
    std::string operation_id;
    std::string payload;
};

using Request = std::variant<ListResources, Invoke, InvokeOperation>;

// The call's out-arguments: the tree's JSON for ListResources; the outcome and its message for
// the other two.
struct Reply {
    std::vector<std::string> values;
    // The call was carried out and may have changed what is on screen; its caller hears back
    // only once the change has been drawn.
    bool changed = false;
};

inline constexpr const char* kHandled = "handled";
inline constexpr const char* kNotHandled = "not-handled";
inline constexpr const char* kFailed = "failed";

inline Reply outcome(const char* kind, std::string message = {}) { return Reply{{kind, std::move(message)}, false}; }
inline Reply failure(std::string message) { return outcome(kFailed, std::move(message)); }

// Where a reply goes. Each call is answered exactly once: a responder dropped unanswered
// answers that its call was never carried out.
class Responder {
public:
    virtual ~Responder() = default;
    virtual void send(Reply reply) = 0;
};

struct Pending {
    Request request;
    std::unique_ptr<Responder> responder;
};

}  // namespace vask_ui::actions_bus
