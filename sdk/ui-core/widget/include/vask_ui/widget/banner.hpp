/*
 * A notice widget with a kind, a title, an optional message and an optional close button. Kind and
 * title are given at construction, and the message can be chained on before the banner is placed.
 * measure and draw are const, so they leave the banner's state alone; layout, events and the
 * setters are where it can change. Whether it takes focus follows from two flags, dismissible and
 * dismissed, and is worked out on each call.
 */
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "vask_ui/theme/theme.hpp"
#include "vask_ui/widget/widget.hpp"

namespace vask_ui::widget::banner {

// The named kinds start at 1; 0, the initial value of kind_, matches none of them.
inline constexpr std::uint8_t kSuccess = 1;
inline constexpr std::uint8_t kWarning = 2;
inline constexpr std::uint8_t kError = 3;

// A notice above a screen's content. A dismissible banner shows a close button; once pressed
// the banner hides and gives up its room for the life of the screen.
class Banner final : public Widget {
public:
    static constexpr double kPadding = 14.0;
    static constexpr double kDismissSize = 24.0;

    Banner(std::uint8_t kind, std::string_view title);
    static Banner success(std::string_view title) { return Banner(kSuccess, title); }
    static Banner warning(std::string_view title) { return Banner(kWarning, title); }
    static Banner error(std::string_view title) { return Banner(kError, title); }

    // Callable only on an rvalue, so it chains on a fresh banner, as in
    // Banner::error("A").with_message("B"); a named banner needs std::move.
    Banner with_message(std::string_view message) &&;
    // Leaves dismissed_ as it is, so setting this again after a dismissal does not make the banner
    // focusable again.
    void set_dismissible(bool dismissible) { dismissible_ = dismissible; }

    const std::string& title() const { return title_; }
    const std::optional<std::string>& message() const { return message_; }
    std::uint8_t kind() const { return kind_; }
    bool dismissible() const { return dismissible_; }
    bool dismissed() const { return dismissed_; }
    bool collapsed() const { return collapsed_; }
    const theme::Theme& theme() const { return theme_; }
    Rect dismiss_rect() const { return dismiss_rect_; }
    Point last_pointer() const { return last_pointer_; }

    std::string type_name() const override { return "vask_ui::widget::banner::Banner"; }
    std::string_view short_type_name() const override { return "Banner"; }
    LayoutRecord build_layout() const override;
    Size measure(const LayoutContext& context) const override;
    void apply_layout(const Rect& rect, const LayoutContext& context) override;
    void draw(paint::Painter& painter, const theme::Theme& theme, double scale, double opacity,
              const DrawContext& context) const override;
    void handle_event(const event::Event& event, event::EventContext& context) override;
    Rect get_rect() const override { return rect_; }
    // Its close button is a control of its own: Tab reaches it, and Enter or Space presses it.
    bool is_focusable() const override { return dismissible_ && !dismissed_; }
    // Stores what it is told without asking is_focusable; the two answers are independent.
    void set_focus(bool focused) override { focused_ = focused; }
    bool is_focused() const override { return focused_; }
    std::uint8_t cursor_icon_at(double x, double y) const override;
    AccessibilityDescription accessibility() const override;

private:
    void dismiss(event::EventContext& context);
    std::string title_;
    // The banner's own theme value, which theme() returns; draw is handed another as an argument.
    theme::Theme theme_;
    std::optional<std::string> message_;
    std::uint8_t kind_ = 0;
    bool dismissible_ = false;
    bool dismissed_ = false;
    bool focused_ = false;
    bool collapsed_ = false;
    Rect rect_{};
    Rect dismiss_rect_{};
    Point last_pointer_{};
    std::uint8_t icon_override_ = kAbsentByte;
};

}  // namespace vask_ui::widget::banner
