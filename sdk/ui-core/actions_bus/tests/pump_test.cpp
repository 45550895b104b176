/*
 * Drives a RequestQueue and a Pump by hand, where one pump call stands for one round of the
 * window's loop, and looks at which calls have their answer after each round. The fixture queues a
 * request together with a responder that writes into a numbered slot, so an empty slot means no
 * reply has come yet. A handled call is held until the following round, while declined and refused
 * ones are answered in the round that carries them out. The last test covers the queue's bound
 * without a pump.
 */
#include <gtest/gtest.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <vector>

#include "test_tree.hpp"
#include "vask_ui/actions_bus/pump.hpp"

namespace vask_ui::actions_bus {
namespace {

using testing::TestRoot;

// Keeps what a call was answered, and when.
struct Answers {
    // May grow while calls are still waiting, because a responder keeps the index of its slot and
    // not a pointer to the element.
    std::vector<std::optional<Reply>> replies;
    std::unique_ptr<Responder> responder_for(std::size_t slot) {
        struct Into final : Responder {
            Answers* answers;
            std::size_t slot;
            void send(Reply reply) override { answers->replies[slot] = std::move(reply); }
        };
        auto into = std::make_unique<Into>();
        // A plain pointer without ownership: this Answers must still exist, at the same address,
        // when the reply is sent.
        into->answers = this;
        into->slot = slot;
        return into;
    }
};

class PumpTest : public ::testing::Test {
protected:
    // Queues the call; its answer lands in answers.replies at the returned slot.
    std::size_t call(Request request) {
        const std::size_t slot = answers.replies.size();
        // The slot is added before the request is queued, since send writes to its index without
        // checking that it exists.
        answers.replies.emplace_back();
        Pending pending{std::move(request), answers.responder_for(slot)};
        EXPECT_EQ(queue.put(pending), RequestQueue::Put::Queued);
        return slot;
    }
    std::optional<Reply>& answer(std::size_t slot) { return answers.replies[slot]; }

    int wakes = 0;
    // The queue's own wake-up does nothing in this fixture, so wakes counts only what the pump
    // asks for.
    RequestQueue queue{[] {}};
    // Declared after queue, because it is constructed from it.
    Pump pump{queue, [this] { ++wakes; }};
    Answers answers;
    TestRoot root;
};

TEST_F(PumpTest, AChangeIsAnsweredOnlyAfterTheRoundThatDrawsItAndTheTreeShowsIt) {
    const std::size_t press = call(Invoke{"vask.control:test.save", "invoke", ""});
    // Queued behind the press on purpose: the title can read "Save (1)" only if the note from the
    // press was applied before the listing was carried out.
    const std::size_t list = call(ListResources{});

    EXPECT_TRUE(pump.pump(root)) << "the loop is told to lay out and draw";
    EXPECT_FALSE(answer(press).has_value()) << "not before the frame that shows it";
    EXPECT_EQ(root.applied, 1) << "the message the press posted was applied in the same round";
    ASSERT_TRUE(answer(list).has_value()) << "a listing changes nothing and is answered at once";
    const nlohmann::json tree = nlohmann::json::parse(answer(list)->values.at(0));
    EXPECT_EQ(tree.at(1).at("title"), "Save (1)") << "the listing read the rebuilt screen";
    EXPECT_GE(wakes, 1) << "another round comes at once for the held answer";

    // Nothing new is queued, so this round has no change to report and only delivers the held
    // reply.
    EXPECT_FALSE(pump.pump(root));
    ASSERT_TRUE(answer(press).has_value());
    EXPECT_EQ(answer(press)->values, (std::vector<std::string>{"handled", ""}));
}

TEST_F(PumpTest, RefusalsAndDeclinesAreAnsweredAtOnceAndChangeNothing) {
    const std::size_t missing = call(Invoke{"test.nothing", "refresh", ""});
    // Set in time although one call is already queued, since calls are carried out only inside
    // pump.
    root.answer = false;
    const std::size_t declined = call(Invoke{"test.root", "refresh", ""});
    EXPECT_FALSE(pump.pump(root));
    ASSERT_TRUE(answer(missing).has_value());
    EXPECT_EQ(answer(missing)->values, (std::vector<std::string>{"failed", "no such resource"}));
    ASSERT_TRUE(answer(declined).has_value());
    EXPECT_EQ(answer(declined)->values, (std::vector<std::string>{"not-handled", ""}));
    EXPECT_EQ(root.applied, 0);
}

TEST_F(PumpTest, AFloodIsCarriedOutAFewCallsPerRound) {
    // With kind 0 the root answers false and records nothing, so each call is answered in the
    // round that takes it. The number of answers after the first round is therefore the number of
    // calls taken, and the second round has the last 4 left.
    for (std::size_t i = 0; i < Pump::kCallsPerRound + 4; ++i) call(InvokeOperation{0, "test.operation", "\"x\""});
    pump.pump(root);
    std::size_t answered = 0;
    for (const auto& reply : answers.replies) answered += reply.has_value() ? 1 : 0;
    EXPECT_EQ(answered, Pump::kCallsPerRound);
    EXPECT_GE(wakes, 1) << "the rest are taken in the next round, which comes at once";
    pump.pump(root);
    for (const auto& reply : answers.replies) EXPECT_TRUE(reply.has_value());
}

TEST_F(PumpTest, AWidgetThatThrowsFailsTheCallInItsMethodsShapeAndTheWindowGoesOn) {
    root.throw_on_operation = true;
    const std::size_t broken = call(Invoke{"test.root", "refresh", ""});
    EXPECT_TRUE(pump.pump(root)) << "what the call did before it threw is laid out again";
    // By the end of this round the reply must be there, even if it was held for the redraw.
    pump.pump(root);
    ASSERT_TRUE(answer(broken).has_value());
    EXPECT_EQ(answer(broken)->values,
              (std::vector<std::string>{"failed", "the call could not be carried out: the root broke"}));
    root.throw_on_operation = false;
    const std::size_t next = call(Invoke{"test.root", "refresh", ""});
    pump.pump(root);
    pump.pump(root);
    ASSERT_TRUE(answer(next).has_value());
    EXPECT_EQ(answer(next)->values[0], "handled");

    root.throw_on_listing = true;
    const std::size_t listing = call(ListResources{});
    pump.pump(root);
    pump.pump(root);
    ASSERT_TRUE(answer(listing).has_value());
    // The values of a listing are normally one JSON text, so the failure is marked in error and
    // values holds just the message. An invoke instead says "failed" in its first value.
    EXPECT_EQ(answer(listing)->error, Refusal::Broken) << "a listing has no outcome to say it failed in";
    EXPECT_EQ(answer(listing)->values,
              (std::vector<std::string>{"the call could not be carried out: the listing broke"}));
}

TEST_F(PumpTest, FinishAnswersWhatIsHeldAndACloseHandsBackWhatWaits) {
    const std::size_t press = call(Invoke{"vask.control:test.save", "invoke", ""});
    // Handles the press but leaves its reply held. The listing queued next is never taken by a
    // round.
    pump.pump(root);
    const std::size_t waiting = call(ListResources{});
    std::vector<Pending> left = queue.close();
    ASSERT_EQ(left.size(), 1u);
    Pending refused{ListResources{}, nullptr};
    EXPECT_EQ(queue.put(refused), RequestQueue::Put::Closed) << "a closed queue takes nothing more";
    // Releases only the reply the pump was holding; the listing went to left when the queue
    // closed.
    pump.finish();
    ASSERT_TRUE(answer(press).has_value());
    EXPECT_EQ(answer(press)->values[0], "handled");
    EXPECT_FALSE(answer(waiting).has_value()) << "the one handed back is its owner's to answer";
}

TEST(RequestQueue, RefusesCallsBeyondItsBoundAndWakesForEachOneTaken) {
    int wakes = 0;
    RequestQueue queue([&] { ++wakes; });
    for (std::size_t i = 0; i < RequestQueue::kMaxWaiting; ++i) {
        // No responder is needed, since these calls are never carried out.
        Pending pending{ListResources{}, nullptr};
        ASSERT_EQ(queue.put(pending), RequestQueue::Put::Queued);
    }
    Pending extra{ListResources{}, nullptr};
    EXPECT_EQ(queue.put(extra), RequestQueue::Put::Full);
    // The refused call must not have woken anyone, so the count stops at the bound.
    EXPECT_EQ(wakes, static_cast<int>(RequestQueue::kMaxWaiting));
    // Taking ten calls frees their places at once, which is why the next put succeeds.
    EXPECT_EQ(queue.take(10).size(), 10u);
    Pending now{ListResources{}, nullptr};
    EXPECT_EQ(queue.put(now), RequestQueue::Put::Queued);
}

}  // namespace
}  // namespace vask_ui::actions_bus
