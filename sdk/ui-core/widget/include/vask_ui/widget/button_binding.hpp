#pragma once

// Makes a button addressable by the platform's action system: the control resource
// "vask.control:<id>" with its one nullary action "invoke", whose payload is the id as JSON.

#include <expected>
#include <functional>
#include <string>
#include <string_view>
#include <utility>

#include "vask_actions/resource.hpp"
#include "vask_ui/widget/button.hpp"

namespace vask_ui::widget {

inline constexpr std::string_view kInvokeActionId = "vask.ui.control.invoke";
inline constexpr std::string_view kControlKind = "vask.control";

// An action whose payload is the JSON text of the given text, the same for every invocation.
std::expected<vask_actions::resource::ActionSpec, vask_actions::PayloadError> build_action_spec(
    std::string_view name, std::string title, vask_actions::resource::ExecutionKind kind, std::string_view action_id,
    const std::string& payload);
std::expected<vask_actions::resource::ActionSpec, vask_actions::PayloadError> build_action_spec(
    std::string_view name, std::string_view title, vask_actions::resource::ExecutionKind kind,
    std::string_view action_id, std::string_view payload);

button::Button bind_invoke_action(button::Button button, vask_actions::resource::ExecutionKind kind,
                                  std::function<void()> callback);

// The press of a button that sends nothing.
struct IgnorePress {
    void operator()() const {}
};

// The press of a button that posts a fresh copy of one message on a channel; a send that
// fails (the receiver has gone) is ignored.
template <typename Sender, typename Message>
struct SendButtonMessage {
    Sender sender;
    Message message;
    void operator()() const { (void)sender.send(Message(message)); }
};

// A sending button: kind 1, its press posts the message.
template <typename Sender, typename Message>
button::Button bind_button_action(button::Button button, Sender sender, Message message) {
    return bind_invoke_action(std::move(button), vask_actions::resource::ExecutionKind::Command,
                              SendButtonMessage<Sender, Message>{std::move(sender), std::move(message)});
}

// An inert button: kind 2, its press does nothing.
button::Button bind_button_action(button::Button button);

}  // namespace vask_ui::widget
