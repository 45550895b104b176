#pragma once

// Screens for the focus and carry-over tests: a title, a scroll view of controls 100 px tall each
// and a control under the scroll view, laid out in a window of a given size.

#include <memory>
#include <string>
#include <vector>

#include "vask_ui/widget/button.hpp"
#include "vask_ui/widget/column.hpp"
#include "vask_ui/widget/scrollable.hpp"
#include "vask_ui/widget/testing/recording_painter.hpp"
#include "vask_ui/widget/text.hpp"

namespace vask_ui::launch::testing {

using widget::BoxedWidget;
using widget::Widget;

inline widget::button::Button tall_button(const std::string& key, const std::string& label = "Press") {
    widget::button::Button button(key, label, 0);
    button.min_height = 100.0;
    return button;
}

// One row of the scroll view: a button, or a status line where the button was.
struct Entry {
    std::string key;  // a button with this key; empty: the status text below
    std::string status = {};
};

inline std::unique_ptr<widget::column::Column> screen(const std::string& title, const std::vector<Entry>& entries,
                                                      const std::string& footer_key = "footer") {
    widget::column::Column content;
    for (const Entry& entry : entries) {
        if (entry.key.empty()) {
            content = std::move(content).push(widget::text::Text(entry.status));
        } else {
            content = std::move(content).push(tall_button(entry.key));
        }
    }
    widget::button::Button footer(footer_key, "Footer", 0);
    footer.min_height = 40.0;
    auto root = std::make_unique<widget::column::Column>(widget::column::Column()
                                                             .push(widget::text::Text(title))
                                                             .push(widget::scrollable::Scrollable().with_child(
                                                                 std::move(content)))
                                                             .push(std::move(footer)));
    root->stretch = 1;
    return root;
}

inline std::vector<Entry> buttons(int count, const std::string& prefix = "item") {
    std::vector<Entry> out;
    for (int i = 0; i < count; ++i) out.push_back(Entry{prefix + std::to_string(i)});
    return out;
}

inline void lay_out(Widget& root, double width = 520, double height = 400) {
    static widget::testing::FixedMeasurer measurer;
    root.apply_layout(Rect{0, 0, width, height}, widget::LayoutContext{&measurer, Size{width, height}});
}

inline widget::scrollable::Scrollable& scroll_view(Widget& root) {
    return *dynamic_cast<widget::scrollable::Scrollable*>(root.children_mut()[1]);
}

inline Widget& content_child(Widget& root, std::size_t index) {
    return *scroll_view(root).children_mut()[0]->children_mut()[index];
}

}  // namespace vask_ui::launch::testing
