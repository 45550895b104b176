/*
 * Checks a channel from outside: what the receiver reports as values arrive and senders go, and
 * how often the loop is woken. Senders are ended by moving them into a short-lived local, since a
 * moved-from sender holds no channel and no longer counts. Wake counts rely on a process-wide
 * waker that captures a counter, so it is removed before that counter goes.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <string>
#include <thread>

#include "vask_ui/channel.hpp"
#include "vask_ui/wake/wake.hpp"

namespace vask_ui::channel {
namespace {

template <typename T>
bool is_empty(const TryReceive<T>& r) { return std::holds_alternative<Empty>(r); }
template <typename T>
bool is_disconnected(const TryReceive<T>& r) { return std::holds_alternative<Disconnected>(r); }

TEST(Channel, EmptyThenValueThenDisconnected) {
    auto [tx, rx] = make_channel<std::string>();
    EXPECT_TRUE(is_empty(rx.try_receive()));
    EXPECT_TRUE(tx.send("one"));
    auto r = rx.try_receive();
    ASSERT_TRUE(std::holds_alternative<std::string>(r));
    EXPECT_EQ(std::get<std::string>(r), "one");
    {
        // Moving leaves the sender count at 1, and the end of this scope takes it to 0 with "two"
        // still queued.
        Sender<std::string> moved = std::move(tx);
        moved.send("two");
    }
    // Values already sent are still delivered after the last sender went.
    EXPECT_EQ(rx.try_take(), std::optional<std::string>("two"));
    EXPECT_TRUE(is_disconnected(rx.try_receive()));
}

TEST(Channel, SendToDroppedReceiverFailsQuietly) {
    auto pair = make_channel<int>();
    // A copy, so two senders are alive and only the missing receiver can make the send fail.
    Sender<int> tx = pair.first;
    { auto rx = std::move(pair.second); }
    EXPECT_FALSE(tx.send(1));
}

TEST(Channel, ClonedSendersKeepTheChannelConnected) {
    auto [tx, rx] = make_channel<int>();
    Sender<int> clone = tx.clone();
    { Sender<int> gone = std::move(tx); }
    EXPECT_TRUE(is_empty(rx.try_receive()));
    clone.send(3);
    EXPECT_EQ(rx.try_take(), std::optional<int>(3));
}

TEST(Channel, ManyProducerThreadsDeliverEveryValueAndWakeTheLoop) {
    std::atomic<int> wakes{0};
    wake::install_loop_waker([&] { wakes.fetch_add(1); });
    auto [tx, rx] = make_channel<int>();
    constexpr int kThreads = 6;
    constexpr int kEach = 500;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([sender = tx.clone(), t] {
            // The value carries its producer: thread 2 sends 1007 for i = 7, and 1007 / 500 gives
            // 2 again.
            for (int i = 0; i < kEach; ++i) sender.send(t * kEach + i);
        });
    }
    { Sender<int> drop = std::move(tx); }
    std::set<int> seen;
    // Starts below zero so that thread 0's first value, 0, passes the strict comparison.
    std::vector<int> last_of_thread(kThreads, -1);
    bool ordered = true;
    while (true) {
        auto r = rx.try_receive();
        if (auto* v = std::get_if<int>(&r)) {
            seen.insert(*v);
            const int t = *v / kEach;
            ordered = ordered && *v > last_of_thread[t];
            last_of_thread[t] = *v;
            continue;
        }
        // Reached only with the queue empty and all six thread-held senders gone; the local sender
        // had to be dropped first, or this loop would never end.
        if (is_disconnected(r)) break;
        std::this_thread::yield();
    }
    // The last sender wakes the loop after releasing the lock, so the receiver can see the
    // disconnect before that wake is counted. Joining first makes the count final.
    for (auto& th : threads) th.join();
    wake::remove_loop_waker();
    EXPECT_EQ(seen.size(), static_cast<std::size_t>(kThreads * kEach));
    EXPECT_TRUE(ordered) << "each producer's values arrive in the order sent";
    EXPECT_EQ(wakes.load(), kThreads * kEach + 1) << "one wake per value, one when the last sender went";
}

// A job or chooser thread that ends without an answer must still end the loop's sleep, or the
// receiver's "nothing ever again" would wait for the next input event.
class ChannelWakes : public ::testing::Test {
protected:
    void SetUp() override {
        wake::install_loop_waker([this] { wakes.fetch_add(1); });
    }
    void TearDown() override { wake::remove_loop_waker(); }
    std::atomic<int> wakes{0};
};

TEST_F(ChannelWakes, TheLastSenderGoingWakesTheLoopOnce) {
    auto [tx, rx] = make_channel<int>();
    Sender<int> clone = tx.clone();
    { Sender<int> gone = std::move(tx); }
    EXPECT_EQ(wakes.load(), 0) << "a clone still holds the channel open";
    // The thread owns the last sender, which goes with the lambda; join makes its wake visible to
    // the check below.
    std::thread([sender = std::move(clone)] {}).join();
    EXPECT_EQ(wakes.load(), 1);
    EXPECT_TRUE(is_disconnected(rx.try_receive()));
}

TEST_F(ChannelWakes, NoWakeForAReceiverThatIsGone) {
    auto pair = make_channel<int>();
    Sender<int> tx = std::move(pair.first);
    { auto rx = std::move(pair.second); }
    { Sender<int> gone = std::move(tx); }
    EXPECT_EQ(wakes.load(), 0);
}

}  // namespace
}  // namespace vask_ui::channel
