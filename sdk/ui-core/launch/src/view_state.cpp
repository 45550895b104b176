/*
 * Carries scroll offsets, focus and number field typing from one widget tree to its replacement. A
 * single walk gathers a tree's scroll views, focusable controls and labels under keys that hold no
 * pointers, so a snapshot can outlive its tree and be compared with the next one. The keeper sets
 * the order: snapshot before the update, carry after the rebuild, reveal after the layout. Its
 * snapshot stays unchanged between carry and reveal, since both compare against the old tree.
 */
#include "view_state.hpp"

#include <algorithm>
#include <map>

#include "vask_ui/widget/scrollable.hpp"

namespace vask_ui::launch::view_state {
namespace {

using widget::Widget;
using widget::scrollable::Scrollable;

// The widget pointers in the Found types are borrowed from the tree walked, so a survey must not
// outlive it.
struct FoundScroll {
    Scrollable* view;
    ScrollKey key;
};

struct FoundControl {
    Widget* widget;
    ControlKey key;
};

struct FoundLabel {
    Widget* widget;
    Labelled labelled;
    std::size_t scroll;  // index into the scroll views found
};

// Everything of one tree that the carry-over compares, in tree order.
struct Survey {
    std::string screen;
    std::vector<FoundScroll> scrolls;
    std::vector<FoundControl> controls;
    std::vector<FoundLabel> labels;
};

// One walk per object: the counters and the survey build up during it, and the result is moved out
// at the end.
class Surveyor {
public:
    Survey run(Widget& root) {
        visit(root, "", "", std::nullopt);
        // The screen's name is filled in last, because a scroll view can come before the first
        // text in tree order.
        for (FoundScroll& scroll : survey_.scrolls) scroll.key.screen = survey_.screen;
        return std::move(survey_);
    }

private:
    void visit(Widget& widget, const std::string& types, const std::string& place, std::optional<std::size_t> scroll) {
        const std::string here = types + "/" + std::string(widget.short_type_name());
        const widget::AccessibilityDescription description = widget.accessibility();
        if (survey_.screen.empty() && description.role == widget::Role::Text && !description.label.empty()) {
            survey_.screen = description.label;
        }
        if (widget.is_focusable()) {
            // A control without an id goes by its type path, marked with "#". Two such controls
            // with the same path share the key and get ordinals 0 and 1 in tree order.
            const std::string key = widget.widget_id().value_or("#" + here);
            survey_.controls.push_back(FoundControl{&widget, ControlKey{key, control_counts_[key]++}});
        }
        if (scroll && !description.label.empty()) {
            survey_.labels.push_back(FoundLabel{
                &widget, Labelled{place, std::string(widget.short_type_name()) + ":" + description.label}, *scroll});
        }
        // The index changes after the view's own label was recorded, so that label belongs to the
        // outer view, if there is one, and the children to this one. It is passed by value, so
        // siblings keep the outer view.
        if (auto* view = dynamic_cast<Scrollable*>(&widget)) {
            scroll = survey_.scrolls.size();
            survey_.scrolls.push_back(FoundScroll{view, ScrollKey{{}, here, scroll_counts_[here]++}});
        }
        const std::vector<Widget*> children = widget.children_mut();
        for (std::size_t i = 0; i < children.size(); ++i) {
            if (children[i] == nullptr) continue;
            // The second of three children adds "/1:3". Null children are skipped but still
            // counted, so the others keep their index.
            const std::string child_place = place + "/" + std::to_string(i) + ":" + std::to_string(children.size());
            visit(*children[i], here, child_place, scroll);
        }
    }

    Survey survey_;
    std::map<std::string, std::size_t> control_counts_;
    std::map<std::string, std::size_t> scroll_counts_;
};

const ScrollState* find_scroll(const Snapshot& snapshot, const ScrollKey& key) {
    for (const ScrollState& state : snapshot.scrolls) {
        if (state.key == key) return &state;
    }
    return nullptr;
}

}  // namespace

// Reads the tree without changing it. The first focused control in tree order is taken, with its
// typing when it is a number field.
Snapshot capture(Widget& root) {
    const Survey survey = Surveyor().run(root);
    Snapshot snapshot;
    for (const FoundScroll& scroll : survey.scrolls) snapshot.scrolls.push_back(ScrollState{scroll.key, scroll.view->offset()});
    for (const FoundControl& control : survey.controls) {
        if (control.widget->is_focused()) {
            snapshot.focus = control.key;
            if (const auto* number = dynamic_cast<const widget::number_input::NumberInput*>(control.widget)) {
                snapshot.editing = number->editing();
            }
            break;
        }
    }
    for (const FoundLabel& label : survey.labels) snapshot.labelled.push_back(label.labelled);
    return snapshot;
}

void carry(const Snapshot& before, Widget& root) {
    const Survey survey = Surveyor().run(root);
    for (const FoundScroll& scroll : survey.scrolls) {
        // A view without a match in the old tree keeps the offset it was built with.
        if (const ScrollState* old = find_scroll(before, scroll.key)) scroll.view->restore_offset(old->offset);
    }
    if (!before.focus) return;
    for (const FoundControl& control : survey.controls) {
        if (control.key == *before.focus) {
            auto* number = dynamic_cast<widget::number_input::NumberInput*>(control.widget);
            // Resuming hands the unfinished typing back to the field; a number field with none, or
            // another kind of control under the same key, just gets the focus.
            if (number != nullptr && before.editing) {
                number->resume(*before.editing);
            } else {
                control.widget->set_focus(true);
            }
            return;
        }
    }
}

bool reveal_changes(const Snapshot& before, Widget& root) {
    const Survey survey = Surveyor().run(root);
    std::map<std::string, const std::string*> old_labels;
    // The map points into the snapshot's strings, which outlive it within this call.
    for (const Labelled& labelled : before.labelled) old_labels.emplace(labelled.place, &labelled.label);
    for (const FoundLabel& found : survey.labels) {
        const FoundScroll& scroll = survey.scrolls[found.scroll];
        if (find_scroll(before, scroll.key) == nullptr) continue;  // a new screen: nothing to follow
        if (found.widget->accessibility().role != widget::Role::Text) continue;
        const auto old = old_labels.find(found.labelled.place);
        if (old == old_labels.end() || *old->second == found.labelled.label) continue;
        const Rect rect = found.widget->get_rect();
        const Rect viewport = scroll.view->get_rect();
        // Only the vertical extent counts, and the text must fit entirely: in a viewport from 50
        // to 350, one from 340 to 360 goes on to be revealed.
        if (rect.y0 >= viewport.y0 && rect.y1 <= viewport.y1) continue;  // already in sight
        const double offset = scroll.view->offset();
        scroll.view->reveal_descendant(found.widget);
        // Stops at the first text that really moved its view, since the positions of the rest are
        // then out of date. If the offset stayed the same, the next text gets its turn.
        if (scroll.view->offset() != offset) return true;
    }
    return false;
}

// Without a change since the last snapshot the walk is skipped and the old snapshot serves again.
void Keeper::before_update(Widget& root) {
    if (!stale_) return;
    seen_ = capture(root);
    stale_ = false;
}

void Keeper::rebuilt(Widget& root) {
    carry(seen_, root);
    reveal_pending_ = true;
    stale_ = true;
}

bool Keeper::laid_out(Widget& root) {
    stale_ = true;
    if (!reveal_pending_) return false;
    // Cleared before revealing, so the extra layout that a true result asks for returns false and
    // the loop ends.
    reveal_pending_ = false;
    return reveal_changes(seen_, root);
}

}  // namespace vask_ui::launch::view_state
