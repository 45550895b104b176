#include "vask_ui/widget/share.hpp"

#include <algorithm>
#include <vector>

namespace vask_ui::widget::layout {

namespace {
constexpr double kNegligible = 1e-9;  // far below a pixel: what rounding leaves over
}  // namespace

double share_equally(std::span<Claim> claims, double amount) {
    std::vector<Claim*> open;
    for (Claim& claim : claims) open.push_back(&claim);
    while (amount > kNegligible && !open.empty()) {
        const double portion = amount / static_cast<double>(open.size());
        std::vector<Claim*> still_open;
        for (Claim* claim : open) {
            const double given = std::min(portion, claim->room - claim->taken);
            claim->taken += given;
            amount -= given;
            if (given == portion) still_open.push_back(claim);
        }
        // Nobody was full this round: the amount is all handed out.
        if (still_open.size() == open.size()) break;
        open = std::move(still_open);
    }
    return amount;
}

}  // namespace vask_ui::widget::layout
