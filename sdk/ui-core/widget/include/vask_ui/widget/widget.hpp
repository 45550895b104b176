#pragma once

// The interface through which the toolkit drives every widget on screen. The operations are
// declared in the toolkit's fixed order (the order is part of the contract: the toolkit reaches
// each one through the type's table laid out in this order). Only five have no default.

#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

#include "vask_ui/event/event.hpp"
#include "vask_ui/geometry.hpp"
#include "vask_ui/widget/records.hpp"

namespace vask_ui::paint { class Painter; }
namespace vask_ui::theme { struct Theme; }
namespace vask_actions::resource { struct Resource; }

namespace vask_ui::widget {

class Widget;
using BoxedWidget = std::unique_ptr<Widget>;
using HandledOrFailure = std::expected<bool, std::string>;

class Widget {
public:
    virtual ~Widget() = default;

    /*   0 */ virtual std::string type_name() const;
    /*   1 */ virtual void notify_1();
    /*   2 */ virtual std::optional<Record> query_none_2() const;
    /*   3 */ virtual bool query_false_3() const;
    /*   4 */ virtual void forward_to_children_4(const Record& first, const Record& second);
    /*   5 */ virtual void forward_to_children_5(const Record& first, const Record& second);
    /*   6 */ virtual bool query_false_6() const;
    /*   7 */ virtual std::optional<Record> query_none_7() const;
    /*   8 */ virtual std::optional<std::string> query_none_8() const;
    /*   9 */ virtual std::optional<Record> query_none_9() const;
    /*  10 */ virtual bool query_false_10() const;
    /*  11 */ virtual bool query_false_11() const;
    /*  12 */ virtual std::vector<Record> collect_from_children_12(const Record& argument) const;
    /*  13 */ virtual std::vector<Record> collect_from_children_13() const;
    /*  14 */ virtual std::vector<Record> collect_from_children_14() const;
    /*  15 */ virtual std::optional<Record> query_none_15() const;
    /*  16 */ virtual bool any_child_16() const;
    /*  17 */ virtual std::vector<Record> collect_from_children_17() const;
    /*  18 */ virtual std::vector<Record> collect_from_children_18() const;
    /*  19 */ virtual std::optional<Record> query_none_19() const;
    /*  20 */ virtual bool query_false_20() const;
    /*  21 */ virtual std::optional<Record> query_none_21() const;
    /*  22 */ virtual std::optional<Record> find_in_children_22(FindQuery& query) const;
    /*  23 */ virtual const Record* query_none_23() const;
    /*  24 */ virtual const Record* query_none_24() const;
    /*  25 */ virtual std::optional<std::string> query_none_25() const;
    /*  26 */ virtual const Record* query_none_26() const;
    /*  27 */ virtual std::optional<std::string> query_none_27() const;
    /*  28 */ virtual const Record* query_none_28() const;
    /*  29 */ virtual std::optional<std::string> query_none_29() const;
    /*  30 */ virtual const Record* query_none_30() const;
    /*  31 */ virtual std::optional<std::string> query_none_31() const;
    /*  32 */ virtual const Record* query_none_32() const;
    /*  33 */ virtual void forward_flag_to_children_33(bool flag);
    /*  34 */ virtual void set_interaction_environment(const InteractionEnvironment& environment);
    /*  35 */ virtual void sync();
    /*  36 */ virtual std::optional<std::string> query_none_36() const;
    /*  37 */ virtual const Record* query_none_37() const;
    /*  38 */ virtual bool update();
    /*  39 */ virtual LayoutRecord build_layout() const = 0;
    /*  40 */ virtual Size measure(const LayoutContext& context) const;
    /*  41 */ virtual bool adjust_layout_style() const;
    /*  42 */ virtual std::optional<Record> query_none_42() const;
    /*  43 */ virtual std::optional<Record> query_none_43() const;
    /*  44 */ virtual bool adjust_layout_with_measure() const;
    /*  45 */ virtual void apply_layout(const Rect& rect, const LayoutContext& context) = 0;
    /*  46 */ virtual void draw(paint::Painter& painter, const theme::Theme& theme, double scale,
                               double opacity, const DrawContext& context) const = 0;
    /*  47 */ virtual void handle_event(const event::Event& event, event::EventContext& context);
    /*  48 */ virtual void notify_48();
    /*  49 */ virtual std::vector<const Widget*> children() const;
    /*  50 */ virtual void for_each_child(const std::function<void(const Widget&)>& step) const;
    /*  51 */ virtual std::vector<Widget*> children_mut();
    /*  52 */ virtual std::vector<std::string_view> resource_operation_kinds() const;
    /*  53 */ virtual std::unordered_set<std::string> resource_operation_handlers() const;
    /*  54 */ virtual std::string_view short_type_name() const = 0;
    /*  55 */ virtual std::optional<std::string> widget_id() const;
    /*  56 */ virtual const void* as_any() const;
    /*  57 */ virtual bool reveal_descendant(const Widget* target);
    /*  58 */ virtual std::vector<Record> list_empty_58() const;
    /*  59 */ virtual Rect get_rect() const = 0;
    /*  60 */ virtual std::optional<Rect> child_clip_rect() const;
    /*  61 */ virtual std::optional<Record> find_in_children_61() const;
    /*  62 */ virtual std::uint8_t cursor_icon_at(double x, double y) const;
    /*  63 */ virtual std::optional<std::string> optional_text_63() const;
    /*  64 */ virtual std::optional<std::pair<Rect, std::string>> text_at_point_64(double x, double y) const;
    /*  65 */ virtual bool is_focusable() const;
    /*  66 */ virtual void set_focus(bool focused);
    /*  67 */ virtual bool is_focused() const;
    /*  68 */ virtual bool query_false_68() const;
    /*  69 */ virtual std::optional<Rect> ime_cursor_rect() const;
    /*  70 */ virtual bool query_false_70() const;
    /*  71 */ virtual AccessibilityDescription accessibility() const;
    /*  72 */ virtual std::optional<Record> query_none_72() const;
    /*  73 */ virtual bool query_false_73() const;
    /*  74 */ virtual bool query_false_74() const;
    /*  75 */ virtual std::optional<Record> query_none_75() const;
    /*  76 */ virtual bool perform_action(const SemanticAction& action, ActionContext& context);
    /*  77 */ virtual bool forward_to_perform_action_77(const SemanticAction& action, const Record& further,
                                                       ActionContext& context);
    /*  78 */ virtual bool perform_semantic_action(std::string_view action_id, const SemanticAction& action,
                                                  ActionContext& context);
    /*  79 */ virtual bool is_enabled() const;
    /*  80 */ virtual std::uint8_t query_none_80() const;
    /*  81 */ virtual bool query_true_81() const;
    /*  82 */ virtual bool query_false_82() const;
    /*  83 */ virtual bool needs_commit() const;
    /*  84 */ virtual std::optional<Record> find_in_children_84() const;
    /*  85 */ virtual std::optional<ControlInvocation> take_control_invocation();
    /*  86 */ virtual void forward_to_children_86(const Record& first, const Record& second);
    /*  87 */ virtual std::vector<ControlActionBinding> control_action_bindings() const;
    /*  88 */ virtual bool has_action_control_bindings() const;
    /*  89 */ virtual void refresh_control_action_availability(const Record& availability);
    /*  90 */ virtual void on_commit();
    /*  91 */ virtual std::optional<Record> query_none_91() const;
    /*  92 */ virtual void notify_92();
    /*  93 */ virtual std::optional<Record> query_none_93() const;
    /*  94 */ virtual void notify_94();
    /*  95 */ virtual bool any_child_95(std::uint8_t value, const Record& first, const Record& second) const;
    /*  96 */ virtual bool query_false_96() const;
    /*  97 */ virtual std::optional<Record> query_none_97() const;
    /*  98 */ virtual std::optional<Record> query_none_98() const;
    /*  99 */ virtual void notify_99();
    /* 100 */ virtual std::optional<Record> query_none_100() const;
    /* 101 */ virtual void forward_flag_to_children_101(bool flag);
    /* 102 */ virtual void notify_102();
    /* 103 */ virtual std::optional<Record> presence_key() const;
    /* 104 */ virtual std::optional<Record> query_none_104() const;
    /* 105 */ virtual bool needs_idle_sync() const;
    /* 106 */ virtual std::optional<Record> permission_scope() const;
    /* 107 */ virtual std::vector<vask_actions::resource::Resource> resources() const;
    /* 108 */ virtual std::optional<Record> query_none_108() const;
    /* 109 */ virtual std::optional<Record> query_none_109() const;
    /* 110 */ virtual std::optional<Record> query_none_110() const;
    /* 111 */ virtual std::optional<Record> query_none_111() const;
    /* 112 */ virtual std::vector<Record> list_empty_112() const;
    /* 113 */ virtual void notify_113();
    /* 114 */ virtual std::optional<Record> query_none_114() const;
    /* 115 */ virtual void notify_115();
    /* 116 */ virtual std::optional<bool> query_none_116() const;
    /* 117 */ virtual bool any_child_117(std::uint8_t value) const;
    /* 118 */ virtual bool query_false_118() const;
    /* 119 */ virtual HandledOrFailure invoke_resource_operation(std::uint8_t kind, std::string_view operation,
                                                                 std::string_view payload, const Record& further);
    /* 120 */ virtual Outcome invoke_resource_operation_v2(std::uint8_t kind, std::string_view operation,
                                                           std::string_view payload, const Record& further);
    /* 121 */ virtual Outcome route_resource_operation(const DocumentContext& document, std::uint8_t kind,
                                                       std::string_view operation, std::string_view payload,
                                                       const Record& further);
    /* 122 */ virtual Outcome start_resource_operation_with_document(const DocumentContext& document,
                                                                     std::uint8_t kind, std::string_view operation,
                                                                     std::string_view payload, const Record& further);
    /* 123 */ virtual std::optional<Record> find_in_children_123(const Record& first, std::uint8_t second,
                                                                 const Record& third, const Record& fourth) const;
    /* 124 */ virtual bool query_false_124() const;
    /* 125 */ virtual void consume_125(Record value);
    /* 126 */ virtual bool wants_pointer_capture() const;
    /* 127 */ virtual bool query_false_127() const;
    /* 128 */ virtual bool needs_animation_frame() const;
    /* 129 */ virtual std::optional<Deadline> next_wake_deadline() const;
    /* 130 */ virtual std::optional<Record> find_in_children_130() const;
    /* 131 */ virtual bool take_structure_dirty();
    /* 132 */ virtual bool any_child_132() const;
    /* 133 */ virtual bool needs_redraw() const;
    /* 134 */ virtual void collect_damage(std::vector<Rect>& damage) const;
    /* 135 */ virtual void mark_drawn();
    /* 136 */ virtual void release_scene_cache();
    /* 137 */ virtual bool is_layout_dirty() const;
    /* 138 */ virtual bool layout_needs_measure() const;
    /* 139 */ virtual void draw_with_presence(paint::Painter& painter, const theme::Theme& theme, double scale,
                                             double opacity, const DrawContext& context) const;
    /* 140 */ virtual void draw_overlay(paint::Painter& painter, const theme::Theme& theme, double scale,
                                       double opacity, const DrawContext& context) const;
};

// The toolkit's bindings derived from an accessibility description (none for description 2).
std::vector<ControlActionBinding> semantic_action_bindings(const AccessibilityDescription& description);

// The tail of a key-action id ("3", "+7/0"): its numbers, or why it is malformed.
enum class KeyActionParseError : std::uint8_t { EmptyPiece, InvalidDigit, Overflow };
std::expected<std::vector<std::uint64_t>, KeyActionParseError> parse_key_action(std::string_view tail);
// The numbers of a well-formed key-action id: "vask.key-action:", any text, a colon, then the
// tail (split at the last colon). Absent for any other id.
std::optional<std::vector<std::uint64_t>> key_action_numbers(std::string_view action_id);

// True when the context's clip hides the rectangle entirely (zero visible area).
bool is_clipped_out(const DrawContext& context, const Rect& rect);

}  // namespace vask_ui::widget
