#pragma once

// Values that the toolkit passes through the widget operations. The defaults never look inside
// most of them; they pass them on, join lists of them, or answer that there is none.

#include <any>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "vask_ui/geometry.hpp"

namespace vask_ui::paint { class TextMeasurer; }

namespace vask_ui::widget {

// A toolkit value that a widget hands on without reading it.
struct Record {
    std::string tag;
    std::any value;
};

// The query that find_in_children_22 hands to each child; children may fill it in.
struct FindQuery {
    std::optional<Record> value;
    bool complete = false;
};

// One-byte optional answers (cursor shape, kind) hold 255 when absent.
inline constexpr std::uint8_t kAbsentByte = 255;

namespace cursor {
inline constexpr std::uint8_t Default = 0;
inline constexpr std::uint8_t Crosshair = 1;
inline constexpr std::uint8_t Move = 2;
inline constexpr std::uint8_t Pointer = 3;  // buttons, steppers, dismiss controls
inline constexpr std::uint8_t NotAllowed = 4;
inline constexpr std::uint8_t ResizeVertical = 5;
inline constexpr std::uint8_t ResizeHorizontal = 6;
inline constexpr std::uint8_t ResizeDiagonalDown = 7;  // top-left to bottom-right
inline constexpr std::uint8_t Text = 8;                // editable text
inline constexpr std::uint8_t ResizeDiagonalUp = 9;    // bottom-left to top-right
}  // namespace cursor

struct LayoutContext;

// How a widget wants to be sized by its parent. Containers read their children's records.
// The content size comes through `content`, not the widget's own measure operation, because a
// wrapper hands on its inner widget's record whole.
struct LayoutRecord {
    std::optional<double> width;
    std::optional<double> height;
    std::optional<double> min_width;
    std::optional<double> max_width;
    std::optional<double> min_height;
    std::optional<double> max_height;
    bool expand = false;  // takes a share of the free space along the parent's main axis
    bool shrink = false;  // gives up height when a column runs short, since it scrolls what is cut
    // The content's natural size for the space offered (before width, height and the limits
    // above are applied); absent for a widget with no content size of its own. It may refer to
    // the widget, so it is used only while that widget lives and is not changed.
    std::function<Size(const LayoutContext&)> content;
};

// What measuring and placing need from the toolkit.
struct LayoutContext {
    const paint::TextMeasurer* text = nullptr;
    Size available{};  // the most the parent can give; a dimension may be infinite
};

// The draw context; the defaults read only the clip rectangle.
struct DrawContext {
    std::optional<Rect> clip;
};

// Pointer position and window state that the toolkit tells the tree about.
struct InteractionEnvironment {
    std::optional<Point> pointer;
    bool window_focused = true;
    bool reduce_motion = false;
    double scale_factor = 1.0;
    bool operator==(const InteractionEnvironment&) const = default;
};

enum class Role : std::uint8_t { None, Button, Text, Image, Group, Toggle, Slider, ComboBox, ProgressBar, Alert, SpinButton, RadioGroup };

// Description number 2 carries no data; it is every widget's default.
struct AccessibilityDescription {
    std::uint8_t number = 2;
    Role role = Role::None;
    std::string label;
    std::vector<std::string> actions;  // semantic actions the widget can perform
};

// The part of a binding that names an action of the platform's action system.
struct ActionPart {
    std::string resource_id;
    std::string action_name;
    std::uint8_t execution_kind = 0;
};

struct ControlActionBinding {
    std::string control_id;
    std::optional<ActionPart> action;
};

// A control's press waiting for the toolkit to carry it out.
struct ControlInvocation {
    std::string control_id;
    std::string resource_id;
    std::string action_name;
    std::string payload;
};

// What perform_action is asked to do.
struct SemanticAction {
    std::string name;
    std::vector<std::uint64_t> arguments;
};

struct ActionContext {
    bool redraw = false;
};

struct DocumentContext {
    std::optional<std::string> document_id;
};

// Answer of invoke_resource_operation_v2, route_resource_operation and
// start_resource_operation_with_document.
struct Outcome {
    enum class Kind : std::uint8_t { Handled, NotHandled, Failed, Pending };
    Kind kind = Kind::NotHandled;
    std::vector<Record> results;
    std::optional<Record> record;
    std::string message;

    static Outcome handled() { return Outcome{Kind::Handled, {}, {}, {}}; }
    static Outcome not_handled() { return Outcome{Kind::NotHandled, {}, {}, {}}; }
    static Outcome failed(std::string message) { return Outcome{Kind::Failed, {}, {}, std::move(message)}; }
};

}  // namespace vask_ui::widget
