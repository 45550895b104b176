#pragma once

// The UI thread's side of the action service, run once per round of the window's loop, after
// the root's update and before layout and drawing.
//
// Each round it first answers the calls carried out in the round before (their change has been
// laid out and drawn since), then carries out the calls that came in. A call that changed
// something lets the root update until it is quiet, so a message that a control's callback
// posted is applied and the screen rebuilt at once; its answer waits for this round's frame.
// A caller that reads the tree or the screen after its answer therefore sees the result.

#include <cstddef>
#include <functional>
#include <vector>

#include "vask_ui/actions_bus/request_queue.hpp"
#include "vask_ui/widget/widget.hpp"

namespace vask_ui::actions_bus {

class Pump {
public:
    // Calls carried out per round, so that a flood of calls cannot hold up the window.
    static constexpr std::size_t kCallsPerRound = 16;
    // Updates of the root after a call that changed something.
    static constexpr int kSettleUpdates = 16;

    // `wake` asks the loop for another round soon (answers or calls are still waiting).
    Pump(RequestQueue& queue, std::function<void()> wake);

    // True when the tree may have changed, so the loop lays it out and draws it again.
    bool pump(widget::Widget& root);
    // Sends the answers still held (the window is closing).
    void finish();

private:
    struct Held {
        std::unique_ptr<Responder> responder;
        Reply reply;
    };
    void answer_held();

    RequestQueue& queue_;
    std::function<void()> wake_;
    std::vector<Held> held_;
};

}  // namespace vask_ui::actions_bus
