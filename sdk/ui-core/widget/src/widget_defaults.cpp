// The default body of every widget operation that has one. Walks over children build the child
// list once per call; nothing is cached between calls.

#include <cxxabi.h>

#include <cmath>
#include <cstdlib>
#include <typeinfo>

#include "handles/owned.hpp"
#include "vask_actions/resource.hpp"
#include "vask_ui/widget/widget.hpp"

namespace vask_ui::widget {

// typeid on a polymorphic object gives the dynamic type, so a derived widget gets its own class
// name without overriding this.
std::string Widget::type_name() const {
    const char* mangled = typeid(*this).name();
    int status = 0;
    // __cxa_demangle allocates its result with malloc, so it has to be released with free, which
    // the holder takes care of.
    const handles::MallocPtr<char> demangled(abi::__cxa_demangle(mangled, nullptr, nullptr, &status));
    // When demangling fails, the mangled name is returned. The string is built before the holder
    // releases the buffer.
    return (status == 0 && demangled != nullptr) ? demangled.get() : mangled;
}

// Reaches no child, unlike the forwarding defaults below; a container that wants its children told
// has to do so itself.
void Widget::notify_1() {}
std::optional<Record> Widget::query_none_2() const { return std::nullopt; }
bool Widget::query_false_3() const { return false; }

// Repeats the call on the direct children, whose own defaults pass it further down. It ends at a
// widget without children, or at an override that does not forward.
void Widget::forward_to_children_4(const Record& first, const Record& second) {
    for (Widget* child : children_mut()) child->forward_to_children_4(first, second);
}

void Widget::forward_to_children_5(const Record& first, const Record& second) {
    for (Widget* child : children_mut()) child->forward_to_children_5(first, second);
}

bool Widget::query_false_6() const { return false; }
std::optional<Record> Widget::query_none_7() const { return std::nullopt; }
std::optional<std::string> Widget::query_none_8() const { return std::nullopt; }
std::optional<Record> Widget::query_none_9() const { return std::nullopt; }
bool Widget::query_false_10() const { return false; }
bool Widget::query_false_11() const { return false; }

namespace {

// Joins the children's records in child order, keeping those of one child together: {a, b} and {c}
// give {a, b, c}. The widget itself adds nothing.
template <typename Collect>
std::vector<Record> join_children(const Widget& widget, Collect collect) {
    std::vector<Record> joined;
    for (const Widget* child : widget.children()) {
        std::vector<Record> items = collect(*child);
        for (Record& item : items) joined.push_back(std::move(item));
    }
    return joined;
}

// Stops at the first child with an answer; later children are not asked, so child order decides
// between several.
template <typename Ask>
std::optional<Record> first_present(const Widget& widget, Ask ask) {
    for (const Widget* child : widget.children()) {
        if (std::optional<Record> answer = ask(*child)) return answer;
    }
    return std::nullopt;
}

// Stops at the first true and is false for a widget without children, so it suits questions whose
// asking changes nothing.
template <typename Ask>
bool first_true(const Widget& widget, Ask ask) {
    for (const Widget* child : widget.children()) {
        if (ask(*child)) return true;
    }
    return false;
}

// The first answer of the children other than not handled, passed on unchanged; the widget's
// own answer when every child declined.
template <typename Ask, typename Own>
Outcome children_first(Widget& widget, Ask ask, Own own) {
    for (Widget* child : widget.children_mut()) {
        Outcome answer = ask(*child);
        // A failure counts as an answer too: it ends the walk, and neither later children nor the
        // widget itself get a try.
        if (answer.kind != Outcome::Kind::NotHandled) return answer;
    }
    return own();
}

// The fold of needs_redraw and is_layout_dirty: a widget that visits no child answers true.
template <typename Ask>
bool gathered_or_true_without_children(const Widget& widget, Ask ask) {
    // Kept apart from the answer because a widget without children and one whose children all say
    // false both leave answer at false. The first must give true, the second false.
    bool visited = false;
    bool answer = false;
    widget.for_each_child([&](const Widget& child) {
        visited = true;
        // for_each_child cannot be stopped early, so once one child has said true the rest are
        // visited but no longer asked.
        if (!answer) answer = ask(child);
    });
    return !visited || answer;
}

// The same fold with the opposite result for a widget without children: it answers false.
template <typename Ask>
bool gathered_while_false(const Widget& widget, Ask ask) {
    bool answer = false;
    widget.for_each_child([&](const Widget& child) {
        if (!answer) answer = ask(child);
    });
    return answer;
}

// Not a number is ignored: the other operand is taken.
double larger_of(double a, double b) {
    if (std::isnan(a)) return b;
    if (std::isnan(b)) return a;
    return a > b ? a : b;
}

// Follows the same rule as larger_of: NaN and 5 give 5, and only two NaNs give NaN.
double smaller_of(double a, double b) {
    if (std::isnan(a)) return b;
    if (std::isnan(b)) return a;
    return a < b ? a : b;
}

}  // namespace

// Returns only what the children report. A widget with records of its own has to override this and
// add the children's itself, or theirs are lost.
std::vector<Record> Widget::collect_from_children_12(const Record& argument) const {
    return join_children(*this, [&](const Widget& c) { return c.collect_from_children_12(argument); });
}
std::vector<Record> Widget::collect_from_children_13() const {
    return join_children(*this, [](const Widget& c) { return c.collect_from_children_13(); });
}
std::vector<Record> Widget::collect_from_children_14() const {
    return join_children(*this, [](const Widget& c) { return c.collect_from_children_14(); });
}
std::optional<Record> Widget::query_none_15() const { return std::nullopt; }
bool Widget::any_child_16() const {
    return first_true(*this, [](const Widget& c) { return c.any_child_16(); });
}
std::vector<Record> Widget::collect_from_children_17() const {
    return join_children(*this, [](const Widget& c) { return c.collect_from_children_17(); });
}
std::vector<Record> Widget::collect_from_children_18() const {
    return join_children(*this, [](const Widget& c) { return c.collect_from_children_18(); });
}
std::optional<Record> Widget::query_none_19() const { return std::nullopt; }
bool Widget::query_false_20() const { return false; }
std::optional<Record> Widget::query_none_21() const { return std::nullopt; }

// The query is shared by the whole walk, and a child may leave its answer there instead of
// returning it. An empty result therefore does not prove that nothing was found: the caller has to
// look at query.value as well.
std::optional<Record> Widget::find_in_children_22(FindQuery& query) const {
    for (const Widget* child : children()) {
        // A query that is already answered and complete needs no further child.
        if (query.value.has_value() && query.complete) return std::nullopt;
        if (std::optional<Record> answer = child->find_in_children_22(query)) return answer;
    }
    return std::nullopt;
}

// Null is the absent answer for the queries that return a pointer, so a caller has to test it
// before reading.
const Record* Widget::query_none_23() const { return nullptr; }
const Record* Widget::query_none_24() const { return nullptr; }
std::optional<std::string> Widget::query_none_25() const { return std::nullopt; }
const Record* Widget::query_none_26() const { return nullptr; }
std::optional<std::string> Widget::query_none_27() const { return std::nullopt; }
const Record* Widget::query_none_28() const { return nullptr; }
std::optional<std::string> Widget::query_none_29() const { return std::nullopt; }
const Record* Widget::query_none_30() const { return nullptr; }
std::optional<std::string> Widget::query_none_31() const { return std::nullopt; }
const Record* Widget::query_none_32() const { return nullptr; }

void Widget::forward_flag_to_children_33(bool flag) {
    for (Widget* child : children_mut()) child->forward_flag_to_children_33(flag);
}

// An override in a container still has to pass the environment on: a child Toggle, for one, drops
// a press in progress only when it is told that the window lost the focus.
void Widget::set_interaction_environment(const InteractionEnvironment& environment) {
    for (Widget* child : children_mut()) child->set_interaction_environment(environment);
}

void Widget::sync() {}
std::optional<std::string> Widget::query_none_36() const { return std::nullopt; }
const Record* Widget::query_none_37() const { return nullptr; }
bool Widget::update() { return false; }
// A widget that neither overrides this nor describes its size in build_layout asks for no room
// here.
Size Widget::measure(const LayoutContext&) const { return Size{0.0, 0.0}; }
bool Widget::adjust_layout_style() const { return false; }
std::optional<Record> Widget::query_none_42() const { return std::nullopt; }
std::optional<Record> Widget::query_none_43() const { return std::nullopt; }
// Falls back on adjust_layout_style, so a widget that adjusts the same way with and without a
// measure overrides only that one.
bool Widget::adjust_layout_with_measure() const { return adjust_layout_style(); }
// Events are not passed to children by default; a container has to dispatch them itself.
void Widget::handle_event(const event::Event&, event::EventContext&) {}
void Widget::notify_48() {}
// Const queries walk this list and mutating calls walk children_mut, so a container has to
// override both with the same widgets in the same order. Otherwise a child could be drawn or
// asked, yet never updated.
std::vector<const Widget*> Widget::children() const { return {}; }

// The list may hold no null pointers: they are dereferenced here, and the other walks call through
// them without a test.
void Widget::for_each_child(const std::function<void(const Widget&)>& step) const {
    for (const Widget* child : children()) step(*child);
}

std::vector<Widget*> Widget::children_mut() { return {}; }
std::vector<std::string_view> Widget::resource_operation_kinds() const { return {}; }

// Starts with the widget's own kinds and merges in those of the whole subtree. The set drops
// duplicates: own {a} and a child's {a, b} give {a, b}.
std::unordered_set<std::string> Widget::resource_operation_handlers() const {
    std::unordered_set<std::string> handlers;
    for (std::string_view id : resource_operation_kinds()) handlers.emplace(id);
    for_each_child([&](const Widget& child) { handlers.merge(child.resource_operation_handlers()); });
    return handlers;
}

std::optional<std::string> Widget::widget_id() const { return std::nullopt; }
const void* Widget::as_any() const { return nullptr; }

// Searches depth first and reports whether the target lies below this widget. A widget does not
// find itself, which is why each child is compared before it is asked.
bool Widget::reveal_descendant(const Widget* target) {
    for (Widget* child : children_mut()) {
        if (child == target) return true;
        if (child->reveal_descendant(target)) return true;
    }
    return false;
}

std::vector<Record> Widget::list_empty_58() const { return {}; }
std::optional<Rect> Widget::child_clip_rect() const { return std::nullopt; }
std::optional<Record> Widget::find_in_children_61() const {
    return first_present(*this, [](const Widget& c) { return c.find_in_children_61(); });
}
// A byte has no empty state, so kAbsentByte stands for no answer.
std::uint8_t Widget::cursor_icon_at(double, double) const { return kAbsentByte; }
std::optional<std::string> Widget::optional_text_63() const { return std::nullopt; }

// Returns the widget's whole rectangle with the text, not the part under the point. Missing and
// empty text are treated alike, so a caller never receives an empty string. Children are not
// searched.
std::optional<std::pair<Rect, std::string>> Widget::text_at_point_64(double x, double y) const {
    const Rect rect = get_rect();
    if (!rect.contains(x, y)) return std::nullopt;
    std::optional<std::string> text = optional_text_63();
    if (!text.has_value() || text->empty()) return std::nullopt;
    return std::make_pair(rect, std::move(*text));
}

// A widget that takes the focus has to override this together with set_focus and is_focused: the
// default setter drops the value, and is_focused would go on saying false.
bool Widget::is_focusable() const { return false; }
void Widget::set_focus(bool) {}
bool Widget::is_focused() const { return false; }
bool Widget::query_false_68() const { return false; }
std::optional<Rect> Widget::ime_cursor_rect() const { return std::nullopt; }
bool Widget::query_false_70() const { return false; }
AccessibilityDescription Widget::accessibility() const { return AccessibilityDescription{}; }
std::optional<Record> Widget::query_none_72() const { return std::nullopt; }
bool Widget::query_false_73() const { return false; }
bool Widget::query_false_74() const { return false; }
std::optional<Record> Widget::query_none_75() const { return std::nullopt; }
bool Widget::perform_action(const SemanticAction&, ActionContext&) { return false; }

bool Widget::forward_to_perform_action_77(const SemanticAction& action, const Record&, ActionContext& context) {
    return perform_action(action, context);
}

// Only tests that the id is a well-formed key action; the numbers in it are dropped before
// perform_action runs. A widget that needs them overrides this, as ToggleGroup does to get its
// segment index.
bool Widget::perform_semantic_action(std::string_view action_id, const SemanticAction& action,
                                     ActionContext& context) {
    if (!key_action_numbers(action_id)) return false;
    return perform_action(action, context);
}

bool Widget::is_enabled() const { return true; }
std::uint8_t Widget::query_none_80() const { return kAbsentByte; }
bool Widget::query_true_81() const { return true; }
bool Widget::query_false_82() const { return false; }
// A widget without children answers false here, while needs_redraw answers true in the same case.
// One with something of its own to commit has to override this.
bool Widget::needs_commit() const {
    return gathered_while_false(*this, [](const Widget& c) { return c.needs_commit(); });
}
std::optional<Record> Widget::find_in_children_84() const {
    return first_present(*this, [](const Widget& c) { return c.find_in_children_84(); });
}

// Takes at most one invocation per call, from the first child that has one. Repeated calls
// therefore empty an earlier child's queue before a later child gets its turn.
std::optional<ControlInvocation> Widget::take_control_invocation() {
    for (Widget* child : children_mut()) {
        if (std::optional<ControlInvocation> invocation = child->take_control_invocation()) return invocation;
    }
    return std::nullopt;
}

void Widget::forward_to_children_86(const Record& first, const Record& second) {
    for (Widget* child : children_mut()) child->forward_to_children_86(first, second);
}

// Lists the widget's own semantic actions first, then those of the subtree in visiting order.
std::vector<ControlActionBinding> Widget::control_action_bindings() const {
    std::vector<ControlActionBinding> bindings = semantic_action_bindings(accessibility());
    for_each_child([&](const Widget& child) {
        for (ControlActionBinding& binding : child.control_action_bindings()) bindings.push_back(std::move(binding));
    });
    return bindings;
}

// Builds the list for the whole subtree on each call, only to look for one entry that carries an
// action, so its cost grows with the tree.
bool Widget::has_action_control_bindings() const {
    for (const ControlActionBinding& binding : control_action_bindings()) {
        if (binding.action.has_value()) return true;
    }
    return false;
}

void Widget::refresh_control_action_availability(const Record& availability) {
    for (Widget* child : children_mut()) child->refresh_control_action_availability(availability);
}

void Widget::on_commit() {
    for (Widget* child : children_mut()) child->on_commit();
}

std::optional<Record> Widget::query_none_91() const { return std::nullopt; }
void Widget::notify_92() {}
std::optional<Record> Widget::query_none_93() const { return std::nullopt; }
void Widget::notify_94() {}

bool Widget::any_child_95(std::uint8_t value, const Record& first, const Record& second) const {
    return first_true(*this, [&](const Widget& c) { return c.any_child_95(value, first, second); });
}

bool Widget::query_false_96() const { return false; }
std::optional<Record> Widget::query_none_97() const { return std::nullopt; }
std::optional<Record> Widget::query_none_98() const { return std::nullopt; }
void Widget::notify_99() {}
std::optional<Record> Widget::query_none_100() const { return std::nullopt; }

void Widget::forward_flag_to_children_101(bool flag) {
    for (Widget* child : children_mut()) child->forward_flag_to_children_101(flag);
}

void Widget::notify_102() {}
std::optional<Record> Widget::presence_key() const { return std::nullopt; }
std::optional<Record> Widget::query_none_104() const { return std::nullopt; }
bool Widget::needs_idle_sync() const { return false; }
std::optional<Record> Widget::permission_scope() const { return std::nullopt; }
// The children's resources are not gathered here, in contrast to the collecting defaults above.
std::vector<vask_actions::resource::Resource> Widget::resources() const { return {}; }
std::optional<Record> Widget::query_none_108() const { return std::nullopt; }
std::optional<Record> Widget::query_none_109() const { return std::nullopt; }
std::optional<Record> Widget::query_none_110() const { return std::nullopt; }
std::optional<Record> Widget::query_none_111() const { return std::nullopt; }
std::vector<Record> Widget::list_empty_112() const { return {}; }
void Widget::notify_113() {}
std::optional<Record> Widget::query_none_114() const { return std::nullopt; }
void Widget::notify_115() {}
std::optional<bool> Widget::query_none_116() const { return std::nullopt; }

bool Widget::any_child_117(std::uint8_t value) const {
    return first_true(*this, [&](const Widget& c) { return c.any_child_117(value); });
}

bool Widget::query_false_118() const { return false; }

// The answer has three cases: an error, true for handled and false for declined. An error or true
// from a child ends the walk, and only false lets the next child try. Kind 0 is declined before
// any child is asked.
HandledOrFailure Widget::invoke_resource_operation(std::uint8_t kind, std::string_view operation,
                                                   std::string_view payload, const Record& further) {
    if (kind == 0) return false;
    for (Widget* child : children_mut()) {
        HandledOrFailure answer = child->invoke_resource_operation(kind, operation, payload, further);
        if (!answer.has_value() || *answer) return answer;
    }
    return false;
}

// Translates the three cases of invoke_resource_operation into an Outcome. The default walk
// beneath it calls only that method on the children, so a child that overrides just this one, like
// ToggleGroup, is reached through route_resource_operation.
Outcome Widget::invoke_resource_operation_v2(std::uint8_t kind, std::string_view operation,
                                             std::string_view payload, const Record& further) {
    HandledOrFailure answer = invoke_resource_operation(kind, operation, payload, further);
    if (!answer.has_value()) return Outcome::failed(std::move(answer.error()));
    return *answer ? Outcome::handled() : Outcome::not_handled();
}

// Goes to the deepest widgets first and tries this widget's own handler only after all children
// declined. That handler's default asks the children again through invoke_resource_operation, so a
// declined operation can reach a child more than once, and declining must leave no side effects.
Outcome Widget::route_resource_operation(const DocumentContext& document, std::uint8_t kind,
                                         std::string_view operation, std::string_view payload,
                                         const Record& further) {
    return children_first(
        *this, [&](Widget& c) { return c.route_resource_operation(document, kind, operation, payload, further); },
        [&] { return invoke_resource_operation_v2(kind, operation, payload, further); });
}

// Children get the chance to start the operation first. When all decline, the fallback is the
// ordinary routing, which walks down the same subtree a second time.
Outcome Widget::start_resource_operation_with_document(const DocumentContext& document, std::uint8_t kind,
                                                       std::string_view operation, std::string_view payload,
                                                       const Record& further) {
    return children_first(
        *this,
        [&](Widget& c) { return c.start_resource_operation_with_document(document, kind, operation, payload, further); },
        [&] { return route_resource_operation(document, kind, operation, payload, further); });
}

std::optional<Record> Widget::find_in_children_123(const Record& first, std::uint8_t second, const Record& third,
                                                   const Record& fourth) const {
    return first_present(*this, [&](const Widget& c) { return c.find_in_children_123(first, second, third, fourth); });
}

bool Widget::query_false_124() const { return false; }
void Widget::consume_125(Record) {}
bool Widget::wants_pointer_capture() const { return false; }
bool Widget::query_false_127() const { return false; }
bool Widget::needs_animation_frame() const {
    return gathered_while_false(*this, [](const Widget& c) { return c.needs_animation_frame(); });
}

// Children due at 30, 10 and 20 give 10. Those without a deadline are passed over, and when none
// has one the result is empty.
std::optional<Deadline> Widget::next_wake_deadline() const {
    std::optional<Deadline> earliest;
    for_each_child([&](const Widget& child) {
        std::optional<Deadline> deadline = child.next_wake_deadline();
        if (!deadline.has_value()) return;
        // A tie keeps the deadline taken first.
        if (!earliest.has_value() || deadline->is_earlier_than(*earliest)) earliest = deadline;
    });
    return earliest;
}

// Gives the first child's answer as first_present would, but walks with for_each_child, so later
// children are still visited without being asked.
std::optional<Record> Widget::find_in_children_130() const {
    std::optional<Record> answer;
    for_each_child([&](const Widget& child) {
        if (!answer.has_value()) answer = child.find_in_children_130();
    });
    return answer;
}

bool Widget::take_structure_dirty() {
    // Every child is asked, so each one's flag is taken even after one answered true.
    bool any = false;
    // The call stands to the left of the || on purpose: on the right it would be skipped once any
    // is true, and that child's flag would stay set.
    for (Widget* child : children_mut()) any = child->take_structure_dirty() || any;
    return any;
}

// Asks all children even after one said true, unlike any_child_16, which stops there.
bool Widget::any_child_132() const {
    bool any = false;
    for_each_child([&](const Widget& child) { any = child.any_child_132() || any; });
    return any;
}

// A widget without children that does not override this counts as always in need of drawing.
// ToggleGroup overrides it to compare with what it last drew.
bool Widget::needs_redraw() const {
    return gathered_or_true_without_children(*this, [](const Widget& c) { return c.needs_redraw(); });
}

// Reports the widget's whole rectangle, even when only one child asked for the redraw.
void Widget::collect_damage(std::vector<Rect>& damage) const {
    if (needs_redraw()) damage.push_back(get_rect());
}

// Only passes the call on. A widget with flags of its own clears them in an override, as Text
// does, and a container's override still has to reach its children.
void Widget::mark_drawn() {
    for (Widget* child : children_mut()) child->mark_drawn();
}

void Widget::release_scene_cache() {
    for (Widget* child : children_mut()) child->release_scene_cache();
}

bool Widget::is_layout_dirty() const {
    return gathered_or_true_without_children(*this, [](const Widget& c) { return c.is_layout_dirty(); });
}

// With children, only their answers count. Without any, the question falls back to
// is_layout_dirty, whose own default is then true.
bool Widget::layout_needs_measure() const {
    bool visited = false;
    bool answer = false;
    for_each_child([&](const Widget& child) {
        visited = true;
        if (!answer) answer = child.layout_needs_measure();
    });
    return visited ? answer : is_layout_dirty();
}

// Skips the whole draw call when no area of the widget's rectangle lies inside the clip, so
// whatever draw would paint outside that rectangle is skipped too.
void Widget::draw_with_presence(paint::Painter& painter, const theme::Theme& theme, double scale, double opacity,
                                const DrawContext& context) const {
    if (!is_clipped_out(context, get_rect())) draw(painter, theme, scale, opacity, context);
}

// No clip test is made here, so a child's overlay is still drawn when the child itself is clipped
// out. Later children draw after earlier ones.
void Widget::draw_overlay(paint::Painter& painter, const theme::Theme& theme, double scale, double opacity,
                          const DrawContext& context) const {
    for (const Widget* child : children()) child->draw_overlay(painter, theme, scale, opacity, context);
}

// Joins label and action with "#": a switch labelled "On" with the action "toggle" gives
// "On#toggle". The text follows the label, so it changes when the switch is turned off.
std::vector<ControlActionBinding> semantic_action_bindings(const AccessibilityDescription& description) {
    // Description 2 carries nothing to bind; others offer each of their semantic actions.
    std::vector<ControlActionBinding> bindings;
    if (description.number == 2) return bindings;
    for (const std::string& action : description.actions) {
        bindings.push_back(ControlActionBinding{description.label + "#" + action, std::nullopt});
    }
    return bindings;
}

// Reads numbers separated by slashes: "3/+4" gives 3 and 4. The leftmost bad piece decides the
// error, and "", "1//2" and "3/" all end in EmptyPiece. A successful result holds at least one
// number.
std::expected<std::vector<std::uint64_t>, KeyActionParseError> parse_key_action(std::string_view tail) {
    std::vector<std::uint64_t> numbers;
    std::size_t start = 0;
    while (true) {
        const std::size_t slash = tail.find('/', start);
        std::string_view piece = tail.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
        // Drops one plus sign only; in "++1" the second one fails the digit test.
        if (piece.starts_with('+')) piece.remove_prefix(1);
        if (piece.empty()) {
            // A lone "+" is not a number either.
            if (tail.substr(start).starts_with('+')) return std::unexpected(KeyActionParseError::InvalidDigit);
            return std::unexpected(KeyActionParseError::EmptyPiece);
        }
        std::uint64_t value = 0;
        for (char c : piece) {
            if (c < '0' || c > '9') return std::unexpected(KeyActionParseError::InvalidDigit);
            const std::uint64_t digit = static_cast<std::uint64_t>(c - '0');
            // Tested before multiplying, because unsigned arithmetic would wrap silently. After
            // 1844674407370955161 a digit of 5 still fits and gives the largest 64-bit value,
            // while a 6 is refused.
            if (value > (UINT64_MAX - digit) / 10) return std::unexpected(KeyActionParseError::Overflow);
            value = value * 10 + digit;
        }
        numbers.push_back(value);
        if (slash == std::string_view::npos) break;
        start = slash + 1;
    }
    return numbers;
}

// The numbers follow the last colon, so the part before it may contain colons itself:
// "vask.key-action:a:b:3" gives 3. An id with no colon after the prefix, or with numbers that do
// not parse, gives nothing, and the kind of parse error is lost.
std::optional<std::vector<std::uint64_t>> key_action_numbers(std::string_view action_id) {
    constexpr std::string_view prefix = "vask.key-action:";
    if (!action_id.starts_with(prefix)) return std::nullopt;
    const std::string_view rest = action_id.substr(prefix.size());
    const std::size_t colon = rest.rfind(':');
    if (colon == std::string_view::npos) return std::nullopt;
    auto numbers = parse_key_action(rest.substr(colon + 1));
    if (!numbers.has_value() || numbers->empty()) return std::nullopt;
    return std::move(*numbers);
}

// Tells whether the overlap of rectangle and clip has no area. Rectangles that merely touch the
// clip, and those of zero size, count as clipped out; without a clip nothing does.
bool is_clipped_out(const DrawContext& context, const Rect& rect) {
    if (!context.clip.has_value()) return false;
    const Rect& clip = *context.clip;
    const double left = larger_of(rect.x0, clip.x0);
    const double top = larger_of(rect.y0, clip.y0);
    double right = smaller_of(rect.x1, clip.x1);
    double bottom = smaller_of(rect.y1, clip.y1);
    // Keeps the sides of a missing overlap at zero instead of negative. A rectangle beyond the
    // clip in both directions would otherwise multiply two negative sides into a positive area and
    // pass as visible.
    right = larger_of(right, left);
    bottom = larger_of(bottom, top);
    return (right - left) * (bottom - top) == 0.0;
}

}  // namespace vask_ui::widget
