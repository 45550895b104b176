#pragma once

// Room handed out along a line of children in equal parts, as a Row grows its expanding
// children into free width and a Column takes a shortfall of height out of its scrolling ones.

#include <span>

namespace vask_ui::widget::layout {

// One child's part: `room` is the most it can take, `taken` what it got.
struct Claim {
    double room = 0.0;
    double taken = 0.0;
};

// Hands the amount out in equal parts; no claim takes more than its room, and what a full
// claim cannot take goes to the others. Gives back what is left when every claim is full
// (a remainder of rounding size counts as nothing left to hand out).
double share_equally(std::span<Claim> claims, double amount);

}  // namespace vask_ui::widget::layout
