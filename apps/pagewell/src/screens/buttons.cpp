/*
 * Builds buttons in two steps: plain_button sets the look, then a binding attaches the callback
 * that runs on a press. The four public sending buttons differ only in the icon and the primary
 * flag they pass to sending_button. Callbacks own what they capture, so they stay usable after the
 * function that made them has returned.
 */
#include "screens/buttons.hpp"

#include <memory>
#include <utility>

#include "vask_ui/widget/button.hpp"
#include "vask_ui/widget/button_binding.hpp"

namespace pagewell::screens {

using vask_actions::resource::ExecutionKind;
using vask_ui::widget::button::Button;

namespace {

// Shared by sending and inert buttons, so both kinds keep the same minimum height. The result has
// no action until one of the bind calls below receives it.
Button plain_button(std::string_view key, std::string_view label, std::uint8_t icon, bool primary) {
    Button button(std::string(key), std::string(label), 0);
    button.min_height = button_min_height;
    button.min_width = 0.0;
    button.icon = icon;
    button.primary = primary;
    return button;
}

BoxedWidget sending_button(std::string_view key, std::string_view label, std::uint8_t icon, bool primary,
                           const MessageSender& sender, model::SurfaceMessage message) {
    // The sender is cloned because the caller usually builds several buttons from the same one;
    // the message is moved, since this button is its only user.
    Button bound = vask_ui::widget::bind_invoke_action(plain_button(key, label, icon, primary),
                                                       ExecutionKind::Command,
                                                       send_button_message(sender.clone(), std::move(message)));
    return std::make_unique<Button>(std::move(bound));
}

}  // namespace

// The message is cloned at each press and not moved out, because the same button can be pressed
// again and must still hold its message.
std::function<void()> send_button_message(MessageSender sender, model::SurfaceMessage message) {
    return [sender = std::move(sender), message = std::move(message)] { (void)sender.send(model::clone(message)); };
}

std::function<void()> ignore_press() {
    return [] {};
}

// Here the message cannot be prepared in advance, as its content is the value chosen at the time
// of the call.
std::function<void(const std::string&)> send_selected_printer(MessageSender sender) {
    return [sender = std::move(sender)](const std::string& value) {
        (void)sender.send(model::msg::SelectPrinter{value});
    };
}

// The callback owns its cell handle and returns whatever publish returns, so the control sees that
// result.
std::function<std::optional<std::uint64_t>(std::uint64_t)> publish_segment_index(
    vask_ui::widget::LocalState<std::uint64_t> cell) {
    return [cell = std::move(cell)](std::uint64_t index) { return cell.publish(index); };
}

// Passes 0 as the icon, as do the other builders here that take no icon from their caller.
BoxedWidget action_button(std::string_view key, std::string_view label, const MessageSender& sender,
                          model::SurfaceMessage message) {
    return sending_button(key, label, 0, false, sender, std::move(message));
}

BoxedWidget icon_button(std::string_view key, std::string_view label, std::uint8_t icon, const MessageSender& sender,
                        model::SurfaceMessage message) {
    return sending_button(key, label, icon, false, sender, std::move(message));
}

BoxedWidget primary_button(std::string_view key, std::string_view label, const MessageSender& sender,
                           model::SurfaceMessage message) {
    return sending_button(key, label, 0, true, sender, std::move(message));
}

BoxedWidget primary_icon_button(std::string_view key, std::string_view label, std::uint8_t icon,
                                const MessageSender& sender, model::SurfaceMessage message) {
    return sending_button(key, label, icon, true, sender, std::move(message));
}

// Bound as a View action with an empty callback, where sending buttons are bound as Command.
BoxedWidget inert_button(std::string_view key, std::string_view label) {
    Button bound = vask_ui::widget::bind_invoke_action(plain_button(key, label, 0, false), ExecutionKind::View,
                                                       ignore_press());
    return std::make_unique<Button>(std::move(bound));
}

}  // namespace pagewell::screens
