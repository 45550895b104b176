/*
 * Checks the shared cell behind LocalState: its value, its version number and when a publication
 * is refused. publish returns the new version, or nothing if the cell's wake handle is closed or
 * the version is at its maximum, and a refusal leaves value and version as they were. Copies refer
 * to the same cell, and the last test publishes from several threads at once.
 */
#include <gtest/gtest.h>

#include <limits>
#include <thread>

#include "vask_ui/widget/crop_selection.hpp"
#include "vask_ui/widget/local_state.hpp"

namespace vask_ui::widget {
namespace {

TEST(LocalState, NewCellHoldsInitialValueAtVersionZero) {
    LocalState<double> copies(1.0);
    EXPECT_EQ(copies.get(), 1.0);
    EXPECT_EQ(copies.version(), 0u);
    LocalState<image_crop::CropSelection> crop(image_crop::CropSelection{});
    // The default selection covers the whole picture, with edges given as fractions from 0 to 1.
    EXPECT_EQ(crop.get(), (image_crop::CropSelection{0, 0, 1, 1}));
}

TEST(LocalState, PublicationsCountUpFromOne) {
    LocalState<std::uint64_t> index(1);
    EXPECT_EQ(index.publish(2), std::optional<std::uint64_t>(1));
    EXPECT_EQ(index.publish(3), std::optional<std::uint64_t>(2));
    EXPECT_EQ(index.get(), 3u);
}

TEST(LocalState, RefusedPublicationChangesNothing) {
    LocalState<bool> two_sided(false);
    EXPECT_EQ(two_sided.publish(true), std::optional<std::uint64_t>(1));
    two_sided.inner().wake.close();
    EXPECT_EQ(two_sided.publish(false), std::nullopt);
    EXPECT_TRUE(two_sided.get());
    EXPECT_EQ(two_sided.version(), 1u);
}

TEST(LocalState, RefusalLeavesTheNextVersionForTheNextAllowedPublication) {
    // The toolkit may refuse for a while (no window yet); a refused publication does not use
    // up a version number.
    LocalState<std::uint64_t> cell(0);
    auto& inner = cell.inner();
    // The open handle is kept aside and a fresh one is closed in its place, so the original can be
    // put back still open.
    wake::WakeHandle open = inner.wake;
    inner.wake = wake::WakeHandle();
    inner.wake.close();
    EXPECT_EQ(cell.publish(5), std::nullopt);
    inner.wake = open;
    EXPECT_EQ(cell.publish(6), std::optional<std::uint64_t>(1));
    EXPECT_EQ(cell.get(), 6u);
}

// One more publication would wrap the version round to 0 and make a newer value look older. The
// second attempt shows that the refusal lasts.
TEST(LocalState, MaximumVersionRefusesEveryPublication) {
    LocalState<double> cell(2.5);
    cell.inner().version = std::numeric_limits<std::uint64_t>::max();
    EXPECT_EQ(cell.publish(3.5), std::nullopt);
    EXPECT_EQ(cell.publish(4.5), std::nullopt);
    EXPECT_EQ(cell.get(), 2.5);
}

TEST(LocalState, CopiesShareOneCell) {
    LocalState<std::uint64_t> a(0);
    LocalState<std::uint64_t> b = a;
    EXPECT_TRUE(a.shares_cell_with(b));
    b.publish(4);
    EXPECT_EQ(a.get(), 4u);
    a.publish(7);
    EXPECT_EQ(b.get(), 7u);
    // Publications through either copy count on the same version, so one from each makes two.
    EXPECT_EQ(b.version(), 2u);
}

TEST(LocalState, ConcurrentPublicationsNeverLoseAVersion) {
    LocalState<image_crop::CropSelection> crop(image_crop::CropSelection{});
    constexpr int kThreads = 4;
    constexpr int kEach = 2000;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // The cell is captured by reference so that all threads share it, but t by value, because
        // the loop changes it while the threads run.
        threads.emplace_back([&crop, t] {
            for (int i = 0; i < kEach; ++i) {
                const double v = t * 0.1;
                crop.publish(image_crop::CropSelection{v, v, v + 0.5, v + 0.5});
                // This may be another thread's selection, so only the relation between its edges
                // can be checked, not their values.
                const auto seen = crop.get();
                // Never half written: all four edges come from one publication.
                ASSERT_DOUBLE_EQ(seen.right - seen.left, 0.5);
                ASSERT_DOUBLE_EQ(seen.top, seen.left);
            }
        });
    }
    // Joining first makes the version final, 4 * 2000 = 8000, and ensures that no thread still
    // uses crop when it is destroyed.
    for (auto& th : threads) th.join();
    EXPECT_EQ(crop.version(), static_cast<std::uint64_t>(kThreads * kEach));
}

}  // namespace
}  // namespace vask_ui::widget
