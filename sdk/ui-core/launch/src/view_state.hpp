#pragma once

// What a person has done to the screen that the program does not know about: how far each scroll
// view is scrolled and which control has the focus. The program rebuilds its whole tree after
// every message, so the loop takes this from the old tree and gives it to the new one wherever the
// new tree has the same scroll view and the same control.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "vask_ui/widget/number_input.hpp"
#include "vask_ui/widget/widget.hpp"

namespace vask_ui::launch::view_state {

// A scroll view is the same in two trees when both show the same screen (the first text of the
// tree, in practice its title, is the same), it sits under the same kinds of widgets, and it is
// the same one of those.
struct ScrollKey {
    std::string screen;
    std::string path;  // the kinds of widgets from the root down to it
    std::size_t ordinal = 0;
    bool operator==(const ScrollKey&) const = default;
};

// A control is the same when it has the same key and is the same one of the controls with that
// key (several can share one).
struct ControlKey {
    std::string key;
    std::size_t ordinal = 0;
    bool operator==(const ControlKey&) const = default;
};

struct ScrollState {
    ScrollKey key;
    double offset = 0.0;
};

// One labelled widget inside a scroll view, named by its place: at each level its index and the
// number of its siblings, so that an insertion above it gives it another name.
struct Labelled {
    std::string place;
    std::string label;  // its kind and its words
};

struct Snapshot {
    std::vector<ScrollState> scrolls;
    std::optional<ControlKey> focus;
    // The typing in the focused number field, carried to the same field of the new tree.
    std::optional<widget::number_input::NumberInput::Editing> editing;
    std::vector<Labelled> labelled;
};

Snapshot capture(widget::Widget& root);

// Before the new tree is laid out: scroll offsets of the same scroll views and the focus of the
// same control. Offsets beyond the new content are cut back by the scroll view's own layout.
void carry(const Snapshot& before, widget::Widget& root);

// After the new tree is laid out: a text of a carried scroll view that stands where the old tree
// had other words (a status that changed in place) and lies out of sight is scrolled into view.
// True when something was scrolled, so the tree must be laid out again.
bool reveal_changes(const Snapshot& before, widget::Widget& root);

// The loop's side of it: a snapshot of the tree as the person last saw it, taken again only after
// something may have changed it (an event, a layout), and handed to the next tree.
class Keeper {
public:
    // An event was handled or the tree was laid out: scroll offsets or the focus may differ.
    void note_change() { stale_ = true; }
    // Before the root's update, which may replace the tree.
    void before_update(widget::Widget& root);
    // The tree was replaced: carry what the old one had (before the new one is laid out).
    void rebuilt(widget::Widget& root);
    // After the layout that followed a rebuild; true when the tree must be laid out again.
    bool laid_out(widget::Widget& root);

private:
    Snapshot seen_;
    bool stale_ = true;
    bool reveal_pending_ = false;
};

}  // namespace vask_ui::launch::view_state
