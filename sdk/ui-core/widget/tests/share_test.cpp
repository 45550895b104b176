/*
 * Runs share_equally over a table of cases, each a named test of its own. A case becomes one claim
 * per room; the call writes each claim's part into the claim itself and returns what no claim had
 * room for, and both results are compared with the case.
 */
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "vask_ui/widget/share.hpp"

namespace vask_ui::widget::layout {
namespace {

constexpr double kEndless = std::numeric_limits<double>::infinity();

struct ShareCase {
    // Becomes part of the test's name, so it must be unique and hold only letters, digits and
    // underscores.
    std::string name;
    // One entry per claim: the most it can take, with kEndless for no limit.
    std::vector<double> rooms;
    double amount;
    std::vector<double> taken;
    double left;
};

class ShareEqually : public ::testing::TestWithParam<ShareCase> {};

TEST_P(ShareEqually, HandsOutEqualPartsWithinEachRoom) {
    const ShareCase& c = GetParam();
    std::vector<Claim> claims;
    for (double room : c.rooms) claims.push_back(Claim{room});
    EXPECT_DOUBLE_EQ(share_equally(claims, c.amount), c.left);
    // The loop below indexes taken by claim, so a difference in length has to end the test here.
    ASSERT_EQ(claims.size(), c.taken.size());
    for (std::size_t i = 0; i < claims.size(); ++i) EXPECT_DOUBLE_EQ(claims[i].taken, c.taken[i]) << i;
}

// With rooms 10, endless, endless and 100 to share, a plain third would be 33.3; the first claim
// stops at 10 and the other 90 makes 45 for each of the rest.
INSTANTIATE_TEST_SUITE_P(
    Claims, ShareEqually,
    ::testing::Values(ShareCase{"EqualWithoutLimits", {kEndless, kEndless}, 100, {50, 50}, 0},
                      ShareCase{"FullClaimLeavesItsPartToTheOthers", {10, kEndless, kEndless}, 100, {10, 45, 45}, 0},
                      ShareCase{"EveryClaimFullKeepsTheRest", {10, 20}, 100, {10, 20}, 70},
                      ShareCase{"ClaimsFillUpInTurn", {5, 15, kEndless}, 60, {5, 15, 40}, 0},
                      ShareCase{"NoRoomTakesNothing", {0, kEndless}, 30, {0, 30}, 0},
                      ShareCase{"NothingToHandOut", {10, 10}, 0, {0, 0}, 0},
                      ShareCase{"NoClaims", {}, 40, {}, 40}),
    [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace vask_ui::widget::layout
