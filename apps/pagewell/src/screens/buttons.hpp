#pragma once

// The buttons of every screen and the callbacks that controls carry. A sending button posts a
// fresh copy of the message it was built with at every press, so one button always sends the
// same message for the life of its screen.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "model/message.hpp"
#include "vask_ui/channel.hpp"
#include "vask_ui/widget/local_state.hpp"
#include "vask_ui/widget/widget.hpp"

namespace pagewell::screens {

using vask_ui::widget::BoxedWidget;
using MessageSender = vask_ui::channel::Sender<model::SurfaceMessage>;

inline constexpr double button_min_height = 44.0;

// Posts a copy of the message at every call; a send after the surface has gone is dropped.
std::function<void()> send_button_message(MessageSender sender, model::SurfaceMessage message);
// The press of a button that the program does not act on.
std::function<void()> ignore_press();
// The printer drop-down's change callback: the chosen option's value becomes `SelectPrinter`.
std::function<void(const std::string&)> send_selected_printer(MessageSender sender);
// The index mapper of a segmented control: publishes the chosen index into its cell.
std::function<std::optional<std::uint64_t>(std::uint64_t)> publish_segment_index(
    vask_ui::widget::LocalState<std::uint64_t> cell);

// Each takes its own clone of the sender; the caller keeps its own.
BoxedWidget action_button(std::string_view key, std::string_view label, const MessageSender& sender,
                          model::SurfaceMessage message);
BoxedWidget icon_button(std::string_view key, std::string_view label, std::uint8_t icon, const MessageSender& sender,
                        model::SurfaceMessage message);
BoxedWidget primary_button(std::string_view key, std::string_view label, const MessageSender& sender,
                           model::SurfaceMessage message);
BoxedWidget primary_icon_button(std::string_view key, std::string_view label, std::uint8_t icon,
                                const MessageSender& sender, model::SurfaceMessage message);

// A button that is addressable by the platform's action system but does nothing when pressed.
BoxedWidget inert_button(std::string_view key, std::string_view label);

}  // namespace pagewell::screens
