#pragma once

// One call of the action service as it travels from the bus thread to the UI thread, and the
// answer that travels back.

#include <cstdint>
#include <memory>
#include <optional>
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

// Why a call was not carried out: its texts were refused, too many calls are waiting, the
// window is closing, or carrying it out broke.
enum class Refusal { Invalid, Busy, Closing, Broken };

// The call's out-arguments: the tree's JSON for ListResources; the outcome and its message for
// the other two.
struct Reply {
    std::vector<std::string> values;
    // The call was carried out and may have changed what is on screen; its caller hears back
    // only once the change has been drawn.
    bool changed = false;
    // Set when the call is answered with an error of the bus instead; `values` then holds only
    // the error's message.
    std::optional<Refusal> error;
};

inline constexpr const char* kHandled = "handled";
inline constexpr const char* kNotHandled = "not-handled";
inline constexpr const char* kFailed = "failed";

inline Reply outcome(const char* kind, std::string message = {}) {
    return Reply{{kind, std::move(message)}, false, std::nullopt};
}
inline Reply failure(std::string message) { return outcome(kFailed, std::move(message)); }

// The answer to a call that was not carried out, in its method's own shape. Invoke and
// InvokeOperation say so in their outcome. ListResources answers only with the tree, and any
// tree in place of the window's would mislead its caller, so it gets an error naming the reason.
inline Reply refusal(const Request& request, Refusal why, std::string message) {
    if (std::holds_alternative<ListResources>(request)) return Reply{{std::move(message)}, false, why};
    return failure(std::move(message));
}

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
