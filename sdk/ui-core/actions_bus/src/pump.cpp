/*
 * Carries out queued calls in rounds on the thread that calls pump, against the tree given to it.
 * Replies to calls that changed something are held and sent at the start of the next round, or by
 * finish if no round follows; other replies go out at once.
 */
#include "vask_ui/actions_bus/pump.hpp"

#include <exception>
#include <utility>

#include "vask_ui/actions_bus/carry_out.hpp"

namespace vask_ui::actions_bus {

Pump::Pump(RequestQueue& queue, std::function<void()> wake) : queue_(queue), wake_(std::move(wake)) {}

void Pump::answer_held() {
    std::vector<Held> held;
    held.swap(held_);
    for (Held& h : held) h.responder->send(std::move(h.reply));
}

bool Pump::pump(widget::Widget& root) {
    answer_held();
    bool changed = false;
    for (Pending& pending : queue_.take(kCallsPerRound)) {
        Reply reply;
        try {
            reply = carry_out(pending.request, root);
            if (reply.changed) {
                // Updates run until the tree reports nothing more to do, or kSettleUpdates is
                // reached, so a tree that keeps changing cannot stall the round.
                for (int i = 0; i < kSettleUpdates && root.update(); ++i) {
                }
            }
        } catch (const std::exception& e) {
            // The window outlives any one call; what the call did before it threw stays done.
            reply = refusal(pending.request, Refusal::Broken,
                            std::string("the call could not be carried out: ") + e.what());
            reply.changed = true;
        }
        if (reply.changed) {
            changed = true;
            held_.push_back(Held{std::move(pending.responder), std::move(reply)});
        } else {
            pending.responder->send(std::move(reply));
        }
    }
    // Asks for another round when answers are held or the round's limit left calls waiting.
    if ((!held_.empty() || !queue_.empty()) && wake_) wake_();
    return changed;
}

void Pump::finish() { answer_held(); }

}  // namespace vask_ui::actions_bus
