#pragma once

// A note the toolkit itself shows at the foot of the window when a desktop service the program
// asked for is missing (the file chooser): what happened and what to install. It stays until the
// person clicks it.

#include <optional>
#include <string>

#include "vask_ui/paint/painter.hpp"
#include "vask_ui/theme/theme.hpp"

namespace vask_ui::launch {

class ProblemNote {
public:
    void show(std::string words) { words_ = std::move(words); }
    bool visible() const { return words_.has_value(); }
    // Where the note stands in a window of this size (in layout units), measured with the painter's
    // own measurer. Nothing when there is no note.
    std::optional<Rect> area(const paint::TextMeasurer& measurer, Size window) const;
    void draw(paint::Painter& painter, const theme::Theme& theme, Size window) const;
    // A press on the note dismisses it; true when the press was the note's.
    bool press(const paint::TextMeasurer& measurer, Size window, Point at);

private:
    std::optional<std::string> words_;
};

}  // namespace vask_ui::launch
