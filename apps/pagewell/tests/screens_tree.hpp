#pragma once

// Finding things in a built screen: the widgets of a type in tree order, the texts a person
// would read, the buttons with their keys and labels, and what pressing them posted.

#include <optional>
#include <string>
#include <vector>

#include "model/message.hpp"
#include "vask_ui/channel.hpp"
#include "vask_ui/widget/button.hpp"
#include "vask_ui/widget/card.hpp"
#include "vask_ui/widget/text.hpp"
#include "vask_ui/widget/widget.hpp"

namespace pagewell::screens::testing {

using vask_ui::widget::Widget;
using vask_ui::widget::button::Button;

template <typename T>
void collect(const Widget& widget, std::vector<const T*>& found) {
    if (const auto* typed = dynamic_cast<const T*>(&widget)) found.push_back(typed);
    for (const Widget* child : widget.children()) collect(*child, found);
}

template <typename T>
std::vector<const T*> find_all(const Widget& root) {
    std::vector<const T*> found;
    collect(root, found);
    return found;
}

inline void collect_buttons(Widget& widget, std::vector<Button*>& found) {
    if (auto* button = dynamic_cast<Button*>(&widget)) found.push_back(button);
    for (Widget* child : widget.children_mut()) collect_buttons(*child, found);
}

inline std::vector<Button*> buttons_of(Widget& root) {
    std::vector<Button*> found;
    collect_buttons(root, found);
    return found;
}

inline std::vector<std::string> texts_of(const Widget& root) {
    std::vector<std::string> texts;
    for (const auto* text : find_all<vask_ui::widget::text::Text>(root)) texts.push_back(text->content());
    return texts;
}

inline bool has_text(const Widget& root, const std::string& wanted) {
    for (const std::string& text : texts_of(root)) {
        if (text == wanted) return true;
    }
    return false;
}

inline std::vector<std::string> button_labels(Widget& root) {
    std::vector<std::string> labels;
    for (Button* button : buttons_of(root)) labels.push_back(button->label());
    return labels;
}

// The first button with that label, or null.
inline Button* button_labelled(Widget& root, const std::string& label) {
    for (Button* button : buttons_of(root)) {
        if (button->label() == label) return button;
    }
    return nullptr;
}

template <typename T>
void collect_mut(Widget& widget, std::vector<T*>& found) {
    if (auto* typed = dynamic_cast<T*>(&widget)) found.push_back(typed);
    for (Widget* child : widget.children_mut()) collect_mut(*child, found);
}

// The cards whose heading (their first text) is the title, in tree order.
inline std::vector<vask_ui::widget::card::Card*> cards_titled(Widget& root, const std::string& title) {
    std::vector<vask_ui::widget::card::Card*> cards;
    collect_mut(root, cards);
    std::erase_if(cards, [&](vask_ui::widget::card::Card* card) {
        const std::vector<std::string> texts = texts_of(*card);
        return texts.empty() || texts.front() != title;
    });
    return cards;
}

// The column of stacked pieces inside a screen's page frame and scroll view.
inline Widget& screen_column(Widget& root) {
    Widget* frame_content = root.children_mut().at(1);
    Widget* scroll = frame_content->children_mut().at(0);
    return *scroll->children_mut().at(0);
}

using MessageReceiver = vask_ui::channel::Receiver<model::SurfaceMessage>;

inline std::vector<model::SurfaceMessage> drain(MessageReceiver& rx) {
    std::vector<model::SurfaceMessage> messages;
    while (auto message = rx.try_take()) messages.push_back(std::move(*message));
    return messages;
}

// A message channel of the surface's kind, as a test holds it: either end can be dropped.
struct Channel {
    Channel() {
        auto [sender, receiver] = vask_ui::channel::make_channel<model::SurfaceMessage>();
        tx.emplace(std::move(sender));
        rx.emplace(std::move(receiver));
    }
    std::optional<vask_ui::channel::Sender<model::SurfaceMessage>> tx;
    std::optional<MessageReceiver> rx;
};

// What one press of the button posted.
inline std::vector<model::SurfaceMessage> press_and_drain(Button& button, MessageReceiver& rx) {
    drain(rx);
    button.press();
    return drain(rx);
}

}  // namespace pagewell::screens::testing
