#pragma once

// How much larger than its style's size the desktop wants text: one factor for the whole process,
// applied where text is measured and drawn alike, so that layout and drawing agree.

namespace vask_ui::paint {

// Factors outside 0.5 to 3 (and anything that is not a number) are taken as 1.
void set_text_scale(double factor);
double text_scale();

}  // namespace vask_ui::paint
