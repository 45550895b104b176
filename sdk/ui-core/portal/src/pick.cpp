/*
 * Builds file chooser requests and runs each on a thread of its own, with the answer sent back
 * over a channel. The chooser and the problem reporter sit in process-wide slots that can be
 * replaced at run time. Both are copied out under a mutex and called without it, so a chooser that
 * blocks for minutes does not hold up another request or an install.
 */
#include <mutex>
#include <string>
#include <string_view>

#include "desktop_chooser.hpp"
#include "vask_ui/portal/pick.hpp"
#include "vask_ui/thread/spawn.hpp"

namespace vask_ui::portal {
namespace {

// Guards both slots below; take it before touching either.
std::mutex& chooser_mutex() {
    static std::mutex m;
    return m;
}

Chooser& chooser_slot() {
    static Chooser c;
    return c;
}

ProblemReporter& reporter_slot() {
    static ProblemReporter r;
    return r;
}

}  // namespace

PickRequest PickRequest::open(std::string title, std::string accept_label) {
    PickRequest r;
    r.mode_ = Mode::Open;
    r.title_ = std::move(title);
    r.accept_label_ = std::move(accept_label);
    return r;
}

PickRequest PickRequest::save(std::string title, std::string accept_label, std::string suggested_name) {
    PickRequest r;
    r.mode_ = Mode::Save;
    r.title_ = std::move(title);
    r.accept_label_ = std::move(accept_label);
    r.suggested_name_ = std::move(suggested_name);
    return r;
}

// Works on an expiring request and moves it into the returned one, so calls chain without copying,
// and the old object must not be used afterwards.
PickRequest PickRequest::thread_name(std::string name) && {
    thread_name_ = std::move(name);
    return std::move(*this);
}

PickRequest PickRequest::filter(FileFilter filter) && {
    filters_.push_back(std::move(filter));
    return std::move(*this);
}

PickRequest PickRequest::all_files() && {
    all_files_ = true;
    return std::move(*this);
}

channel::Receiver<PickResult> PickRequest::send() && {
    auto [tx, rx] = channel::make_channel<PickResult>();
    Chooser chooser;
    {
        std::lock_guard lock(chooser_mutex());
        // An empty slot stands for the desktop's chooser. The choice is fixed here, so a later
        // install does not affect a request already sent.
        chooser = chooser_slot() ? chooser_slot() : Chooser(desktop_chooser);
    }
    // A second sender for the failure handler, as the first one moves into the job.
    channel::Sender<PickResult> answers = tx.clone();
    // Copied before the job takes *this by move, which would leave thread_name_ without its value.
    const std::string name = thread_name_;
    // When no thread starts, both senders go with the dropped body: the receiver reports a
    // vanished sender, which is the chooser's failure.
    static_cast<void>(thread::spawn_job(
        name, {[request = std::move(*this), sender = std::move(tx), chooser = std::move(chooser)] {
                   sender.send(chooser(request));
               },
               [answers = std::move(answers)](std::string_view why) {
                   answers.send(Failed{"the file chooser failed: " + std::string(why)});
               }}));
    return std::move(rx);
}

void install_problem_reporter(ProblemReporter reporter) {
    std::lock_guard lock(chooser_mutex());
    reporter_slot() = std::move(reporter);
}

void report_no_chooser() {
    ProblemReporter reporter;
    {
        std::lock_guard lock(chooser_mutex());
        reporter = reporter_slot();
    }
    // Runs on the thread that asked for the chooser, not on the one that installed the reporter.
    if (reporter) reporter(kNoChooserHelp);
}

void install_chooser(Chooser chooser) {
    std::lock_guard lock(chooser_mutex());
    chooser_slot() = std::move(chooser);
}

void restore_desktop_chooser() {
    std::lock_guard lock(chooser_mutex());
    chooser_slot() = nullptr;
}

}  // namespace vask_ui::portal
