/*
 * Refuses requests whose texts are too big or too deeply nested, without parsing them. A request
 * is broken into labelled texts that are checked in order, and the first refusal becomes the
 * message. An empty optional means the request may go on, which is also the result for a request
 * that carries no text.
 */
#include "vask_ui/actions_bus/input_limits.hpp"

#include <initializer_list>
#include <utility>

namespace vask_ui::actions_bus {

std::optional<std::string> check_size(std::string_view what, std::string_view text) {
    if (text.size() <= kMaxTextBytes) return std::nullopt;
    return std::string(what) + " is too long: " + std::to_string(text.size()) + " bytes, at most " +
           std::to_string(kMaxTextBytes) + " are accepted";
}

// Counts open brackets in one pass and does not judge whether the text is valid JSON. Brackets
// inside strings are skipped, so ["[["] reaches depth 1, not 3.
std::optional<std::string> check_depth(std::string_view what, std::string_view text) {
    std::size_t depth = 0;
    bool in_string = false;
    bool escaped = false;
    for (const char c : text) {
        if (in_string) {
            if (escaped) {
                // The character after a backslash is consumed whatever it is, so \" keeps the
                // string open while \\" closes it.
                escaped = false;
            } else if (c == '\\') {
                escaped = true;
            } else if (c == '"') {
                in_string = false;
            }
            continue;
        }
        switch (c) {
            case '"': in_string = true; break;
            case '[':
            case '{':
                if (++depth > kMaxJsonDepth) {
                    return std::string(what) + " is nested too deeply: more than " + std::to_string(kMaxJsonDepth) +
                           " levels of arrays and objects";
                }
                break;
            case ']':
            case '}':
                // A stray closing bracket must not take the unsigned depth below zero, where it
                // would wrap to a huge value.
                if (depth > 0) --depth;
                break;
            default: break;
        }
    }
    return std::nullopt;
}

namespace {

struct Checked {
    std::string_view what;
    std::string_view text;
    bool json;
};

std::optional<std::string> first_refusal(std::initializer_list<Checked> texts) {
    for (const Checked& t : texts) {
        // Size goes first, so the depth scan runs over at most kMaxTextBytes characters.
        if (auto refused = check_size(t.what, t.text)) return refused;
        if (t.json) {
            if (auto refused = check_depth(t.what, t.text)) return refused;
        }
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::string> check_request(const Request& request) {
    if (const auto* invoke = std::get_if<Invoke>(&request)) {
        return first_refusal({{"the resource id", invoke->resource_id, false},
                              {"the action name", invoke->action_name, false},
                              {"the arguments text", invoke->arguments, true}});
    }
    if (const auto* operation = std::get_if<InvokeOperation>(&request)) {
        return first_refusal(
            {{"the operation id", operation->operation_id, false}, {"the payload", operation->payload, true}});
    }
    return std::nullopt;
}

}  // namespace vask_ui::actions_bus
