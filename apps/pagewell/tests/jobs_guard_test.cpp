// A job whose work throws, whether a standard exception such as running out of memory or
// anything else, answers with its own failure; the program goes on. A job whose thread cannot
// start answers nothing: its caller does.

#include <gtest/gtest.h>

#include <new>
#include <stdexcept>

#include "jobs/refresh.hpp"
#include "jobs/spawn.hpp"
#include "jobs/start.hpp"
#include "jobs_fixtures.hpp"
#include "vask_ui/thread/spawn.hpp"

namespace pagewell::jobs {
namespace {

using namespace testing;
namespace msg = model::msg;

// Shares no base with std::exception, so a handler for that type does not match it and only a
// catch-all does.
struct NotAnException {};

enum class Throws { OutOfMemory, NonStandard };

// [[noreturn]] lets the overrides below call this in place of a return statement, although they
// promise a value. Every kind other than OutOfMemory reaches the second throw.
[[noreturn]] void throw_one(Throws kind) {
    if (kind == Throws::OutOfMemory) throw std::bad_alloc();
    throw NotAnException{};
}

// Every call into the print and scan service throws.
class ThrowingService : public hp::testing::FakeService {
public:
    // Read on the job's thread without a lock, so a test sets it before starting a job and leaves
    // it alone while one runs.
    Throws kind = Throws::OutOfMemory;
    hp::Result<std::vector<hp::PrintQueue>> queues() override { throw_one(kind); }
    hp::Result<std::vector<hp::PrintJob>> jobs() override { throw_one(kind); }
    hp::Result<std::vector<hp::ScannerDevice>> scanners() override { throw_one(kind); }
    hp::Result<std::vector<hp::DiscoveredPrinter>> discover_driverless() override { throw_one(kind); }
    hp::Status add_driverless(std::string_view, std::string_view) override { throw_one(kind); }
    hp::Status set_default(std::string_view) override { throw_one(kind); }
    hp::Status set_enabled(std::string_view, bool) override { throw_one(kind); }
    hp::Status cancel_job(std::string_view) override { throw_one(kind); }
    hp::Status retry_job(std::string_view) override { throw_one(kind); }
    hp::Status print_document(std::string_view, const std::filesystem::path&, std::uint16_t, bool) override {
        throw_one(kind);
    }
    hp::Result<std::vector<std::uint8_t>> scan_page(std::string_view, const hp::ScanSettings&) override {
        throw_one(kind);
    }
};

// The first pair is for success, the second for failure. The pairs differ, so a success notice
// cannot pass for the failure that notice_failure looks for.
const model::OutcomeTexts kTexts{"ok", "ok body", "Could not do it", "Try again later."};

// Each job brings its own check because the failures come in different message types: a notice for
// most, a result without a value for discovery and scan. `start` returns whether the job was
// started, not how it ended.
struct ThrowingJob {
    const char* name;
    std::function<bool(MessageSender)> start;
    std::function<bool(const model::SurfaceMessage&)> is_its_failure;
};

// get_if gives null when the message holds another type, so a wrong kind of answer makes this
// false instead of throwing.
bool notice_failure(const model::SurfaceMessage& m) {
    auto* finished = std::get_if<msg::OperationFinished>(&m);
    return finished && finished->notice == kTexts.failure_notice();
}

// The printer names, paths and addresses are only placeholders: with ThrowingService the call
// throws whatever it is given, and with a refused start the job never runs. Both fixtures go
// through this list, so a job added here is tested for throwing and for refusal.
std::vector<ThrowingJob> throwing_jobs() {
    return {
        {"add printer", [](MessageSender s) { return start_add_printer(std::move(s), "ipps://a/ipp", "A", kTexts); },
         notice_failure},
        {"default printer", [](MessageSender s) { return start_set_default(std::move(s), "A", kTexts); },
         notice_failure},
        {"pause printer", [](MessageSender s) { return start_set_enabled(std::move(s), "A", false, kTexts); },
         notice_failure},
        {"cancel job", [](MessageSender s) { return start_cancel_job(std::move(s), "A-1", kTexts); }, notice_failure},
        {"retry job", [](MessageSender s) { return start_retry_job(std::move(s), "A-1", kTexts); }, notice_failure},
        {"print document",
         [](MessageSender s) { return start_print_document(std::move(s), "A", "/tmp/a.pdf", 1, false, kTexts); },
         notice_failure},
        {"discovery", [](MessageSender s) { return start_discovery(std::move(s)); },
         [](const model::SurfaceMessage& m) {
             // Discovery is given no outcome texts, so its failure is recognised by the missing
             // value alone; the error's wording is not compared.
             auto* found = std::get_if<msg::DiscoveryFinished>(&m);
             return found && !found->result.has_value();
         }},
        {"scan",
         [](MessageSender s) { return start_scan(std::move(s), "test:0", "eng", "English", hp::ScanSettings{}); },
         [](const model::SurfaceMessage& m) {
             auto* scanned = std::get_if<msg::ScanFinished>(&m);
             return scanned && !scanned->result.has_value();
         }},
    };
}

// WithService already brings ::testing::Test, so only the parameter interface is added. Deriving
// from TestWithParam instead would bring in a second Test base and make its members ambiguous.
class JobThatThrows : public WithService<ThrowingService>, public ::testing::WithParamInterface<Throws> {};

TEST_P(JobThatThrows, AnswersWithItsFailureAndTheProgramGoesOn) {
    service->kind = GetParam();
    for (const ThrowingJob& job : throwing_jobs()) {
        SCOPED_TRACE(job.name);
        // A new channel for each job keeps a late message of one job from being taken for the
        // answer of the next.
        auto [tx, rx] = vask_ui::channel::make_channel<model::SurfaceMessage>();
        ASSERT_TRUE(job.start(std::move(tx)));
        // The job answers from another thread, so the test has to wait. A job that swallowed the
        // exception without answering fails at the next check once the 20 seconds are over.
        std::optional<model::SurfaceMessage> answer = wait_for(rx, std::chrono::seconds(20));
        ASSERT_TRUE(answer.has_value());
        EXPECT_TRUE(job.is_its_failure(*answer));
    }
}

// One snapshot must arrive even though all three calls behind it throw: each exception ends up in
// its own part and does not cost the whole answer.
TEST_P(JobThatThrows, ARefreshReportsEveryPartThatThrewAsThatPartsFailure) {
    service->kind = GetParam();
    auto [tx, rx] = vask_ui::channel::make_channel<model::DeviceSnapshot>();
    ASSERT_TRUE(start_refresh(std::move(tx)));
    std::optional<model::DeviceSnapshot> snapshot = wait_for(rx, std::chrono::seconds(20));
    ASSERT_TRUE(snapshot.has_value());
    EXPECT_FALSE(snapshot->queues.has_value());
    EXPECT_FALSE(snapshot->jobs.has_value());
    EXPECT_FALSE(snapshot->scanners.has_value());
}

INSTANTIATE_TEST_SUITE_P(Exceptions, JobThatThrows, ::testing::Values(Throws::OutOfMemory, Throws::NonStandard),
                         [](const auto& info) {
                             // The returned text becomes the end of the test's name, as in
                             // Exceptions/JobThatThrows.<test>/BadAlloc. It has to be unique
                             // within the suite and free of spaces and punctuation.
                             return info.param == Throws::OutOfMemory ? "BadAlloc" : "NonStandard";
                         });

// Jobs that the service cannot make throw: a start that is refused drops them as surely.
struct MessageJob {
    const char* name;
    std::function<bool(MessageSender)> start;
};

std::vector<MessageJob> other_message_jobs() {
    // 4 x 4 pixels of 4 bytes, 64 bytes in all, each 7. The lambdas below capture by value because
    // they are called after this function has returned.
    const auto page = std::make_shared<const std::vector<std::uint8_t>>(4 * 4 * 4, 7);
    model::ScannedPage scanned;
    scanned.rgba = page;
    scanned.width = scanned.height = 4;
    return {
        {"save page",
         [page](MessageSender s) { return start_save_scanned_file(std::move(s), "/tmp/x.png", page, kTexts); }},
        {"save document",
         [scanned](MessageSender s) {
             // clone() hands the job a page of its own and leaves the captured one in place, so
             // the same start can be called again.
             return start_save_document(std::move(s), "/tmp/x.pdf", {scanned.clone()}, kTexts);
         }},
        {"page edit",
         [scanned](MessageSender s) {
             return start_page_edit(std::move(s), scanned.clone(),
                                    EditRequest{model::PageEdit::Rotating, {}});
         }},
        {"recognition",
         [page](MessageSender s) { return start_recognition(std::move(s), "English", page, page, 4, 4); }},
    };
}

// Whether a refused start said so and dropped its job unrun, with every sender it held: nothing
// arrives and the receiver hears that nothing ever will, so only the caller answers.
template <typename T>
bool refused_and_dropped(const std::function<bool(vask_ui::channel::Sender<T>)>& start) {
    auto [tx, rx] = vask_ui::channel::make_channel<T>();
    // The sender is moved into the call, so this frame keeps none that would hold the channel
    // open. A start that reports success is already the wrong outcome.
    if (start(std::move(tx))) return false;
    // One look is enough, as a refused job has no thread to wait for. Empty would mean that a
    // sender is still held somewhere, and a message would mean that the start answered by itself.
    return std::holds_alternative<vask_ui::channel::Disconnected>(rx.try_receive());
}

class RefusedJobStart : public ::testing::Test {
protected:
    void SetUp() override {
        // Returns without running or keeping the function it is given, so whatever the job
        // captured is destroyed with it. The starter is set for the whole program, which is why
        // TearDown has to replace it.
        vask_ui::thread::install_starter([](std::string_view, std::function<void()>) { return false; });
    }
    void TearDown() override { vask_ui::thread::install_starter(nullptr); }
};

TEST_F(RefusedJobStart, EveryStartSaysSoAndLeavesTheAnswerToItsCaller) {
    for (const ThrowingJob& job : throwing_jobs()) {
        SCOPED_TRACE(job.name);
        EXPECT_TRUE(refused_and_dropped(job.start));
    }
    for (const MessageJob& job : other_message_jobs()) {
        SCOPED_TRACE(job.name);
        EXPECT_TRUE(refused_and_dropped(job.start));
    }
    // The message type is spelled out here because it cannot be deduced from a lambda, while the
    // lists above already hold std::function objects.
    EXPECT_TRUE(
        refused_and_dropped<model::DeviceSnapshot>([](RefreshSender s) { return start_refresh(std::move(s)); }));
    EXPECT_TRUE(refused_and_dropped<std::optional<hp::PreviewImage>>(
        [](PreviewSender s) { return start_print_preview(std::move(s), "/tmp/letter.pdf"); }));
}

using TextSender = vask_ui::channel::Sender<std::string>;

// The sender passed in is destroyed unused as the exception leaves, so the answer can only come
// through the failure answer's own sender.
void run_that_throws(TextSender, std::string) { throw std::runtime_error("it broke"); }
void run_that_answers(TextSender sender, std::string input) { sender.send("done with " + input); }

// The returned function owns its copy of the input, since it may be called on the job's thread
// after the caller's string is gone. With "page 3" and "it broke" it gives "page 3 failed: it
// broke".
FailureAnswer<std::string> failure_naming(std::string input) {
    return [input = std::move(input)](std::string_view why) { return input + " failed: " + std::string(why); };
}

class JobOnItsChannel : public ::testing::Test {
protected:
    // Starts `run` on "page 3". The failure answer is made from the same value that is moved into
    // the job: both must see it whole.
    bool start(void (*run)(TextSender, std::string)) {
        std::string input = "page 3";
        // std::move(input) is only a cast, and the order in which arguments are evaluated is
        // unspecified. Both sides see "page 3" only as long as job does not take the string over
        // before failure_naming has copied it.
        return spawn_job("vask-test-job",
                         job(run, std::move(channel.first), failure_naming(input), std::move(input)));
    }
    std::optional<std::string> answer() { return wait_for(channel.second, std::chrono::seconds(20)); }

    // `start` moves the sender out, so it can be called once per test; the receiver stays here for
    // the checks that follow.
    std::pair<TextSender, vask_ui::channel::Receiver<std::string>> channel =
        vask_ui::channel::make_channel<std::string>();
};

TEST_F(JobOnItsChannel, WorkThatThrowsAnswersWithItsFailureAnswer) {
    ASSERT_TRUE(start(run_that_throws));
    // An answer that never came is an empty optional, which does not equal the text, so no
    // separate check for a value is needed.
    EXPECT_EQ(answer(), "page 3 failed: it broke");
}

TEST_F(JobOnItsChannel, WorkThatSucceedsAnswersOnceWithItsResult) {
    ASSERT_TRUE(start(run_that_answers));
    EXPECT_EQ(answer(), "done with page 3");
    // Then the job's two senders (its own and the failure answer's) go, and nothing more comes.
    while (std::holds_alternative<vask_ui::channel::Empty>(channel.second.try_receive())) {
        // The answer can arrive before the job's thread has let go of its senders, and until then
        // the receiver reports Empty.
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_TRUE(std::holds_alternative<vask_ui::channel::Disconnected>(channel.second.try_receive()));
}

}  // namespace
}  // namespace pagewell::jobs
