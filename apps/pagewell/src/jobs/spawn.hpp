#pragma once

// Starting a background job. A job answers once on its channel: with its result, or, when its work
// throws, with its own failure answer, so that the surface never waits for an answer that will
// not come and the program goes on.

#include <functional>
#include <string_view>
#include <type_traits>
#include <utility>

#include "vask_ui/channel.hpp"
#include "vask_ui/thread/spawn.hpp"

namespace pagewell::jobs {

// What a job sends on its channel in place of its result when its work throws; `why` is what was
// thrown, as text.
template <typename T>
using FailureAnswer = std::function<T(std::string_view why)>;

// A job ready to start: its work with everything it was given, and where its failure answer goes.
template <typename T>
struct Job {
    std::function<void()> work;
    vask_ui::channel::Sender<T> answers;
    FailureAnswer<T> failure;
};

// The job that calls `run(sender, inputs...)`. The inputs are taken by reference and moved in here,
// so `failure` may be made from the same values that are moved into the job.
template <typename T, typename Run, typename... Inputs>
Job<T> job(Run run, vask_ui::channel::Sender<T>&& sender, std::type_identity_t<FailureAnswer<T>> failure,
           Inputs&&... inputs) {
    auto answers = sender.clone();
    return {[work = std::bind_front(run, std::move(sender), std::forward<Inputs>(inputs)...)]() mutable {
                std::move(work)();
            },
            std::move(answers), std::move(failure)};
}

// Starts the job on its own detached thread with the given name. False when the thread could not
// be started: the job and everything it was given are dropped, no answer will come, and the caller
// reports the job's failure itself.
template <typename T>
[[nodiscard]] bool spawn_job(std::string_view name, Job<T> job) {
    return vask_ui::thread::spawn_job(
        name, {std::move(job.work), [answers = std::move(job.answers), failure = std::move(job.failure)](
                                        std::string_view why) { answers.send(failure(why)); }});
}

}  // namespace pagewell::jobs
