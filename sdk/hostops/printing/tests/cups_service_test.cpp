// Every print server operation against the private print server of scripts/test-services.
// Each test makes its own queues with names unique to the test, so tests can run in parallel.

#include <cups/cups.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <functional>
#include <thread>

#include "handles/owned.hpp"
#include "hostops/printing/service.hpp"
#include "hostops/printing/timeouts.hpp"
#include "live_services.hpp"

namespace hostops::printing {
namespace {

using namespace std::chrono_literals;

using Ipp = handles::Owned<ipp_t, ippDelete>;

// The address of a queue on the test server. The name goes in as an argument of httpAssembleURIf
// and not by plain joining, so characters a URI cannot hold are percent-encoded.
std::string printer_uri(const std::string& queue) {
    char uri[HTTP_MAX_URI];
    httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", ippPort(), "/printers/%s",
                     queue.c_str());
    return uri;
}

// A request about one job, which the service names "queue-number".
ipp_t* job_request(ipp_op_t op, const std::string& job_id) {
    // Takes the digits after the last hyphen, since the queue name may hold hyphens too: a-b-17
    // gives 17. The job is addressed by number alone; std::stoi throws when no number follows.
    const int number = std::stoi(job_id.substr(job_id.rfind('-') + 1));
    char uri[HTTP_MAX_URI];
    httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", ippPort(), "/jobs/%d", number);
    // Returned raw because cupsDoRequest takes the request over and frees it; only answers are
    // held in an Ipp.
    ipp_t* req = ippNewRequest(op);
    ippAddString(req, IPP_TAG_OPERATION, IPP_TAG_URI, "job-uri", nullptr, uri);
    return req;
}

// Administration that the service itself does not offer, straight over IPP.
Ipp admin(ipp_op_t op, const std::string& queue, const std::function<void(ipp_t*)>& fill = {}) {
    ipp_t* req = ippNewRequest(op);
    ippAddString(req, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, printer_uri(queue).c_str());
    ippAddString(req, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
    // Runs last, so what fill adds comes after the operation attributes set above, which IPP wants
    // at the front of a request.
    if (fill) fill(req);
    return Ipp(cupsDoRequest(CUPS_HTTP_DEFAULT, req, "/admin/"));
}

// Gives each test its own queue prefix, a small text file to print and long time-outs, and removes
// its queues afterwards. The listing helpers record a failure themselves when a listing cannot be
// had, so the tests need not check for it.
class PrintServer : public ::testing::Test {
protected:
    void SetUp() override {
        REQUIRE_TEST_SERVICES();
        install_service(nullptr);
        // Every test of the suite shares one print server and keeps it busy with new queues, so
        // an answer may be slow here without the server being silent; these tests are about what
        // the answers say (the time-outs have tests of their own).
        Timeouts slow{10s, 30s, 30s, 60s};
        slow.status_call = slow.change_call = 90s;
        slow.upload_call = 120s;
        set_timeouts(slow);
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // Test name and process id together keep queues apart on the shared server, as in
        // t_FinishedJobsAreListed_4242_done. A queue name has at most 127 bytes, so a long test
        // name leaves less room for suffixes.
        prefix_ = std::string("t_") + info->name() + "_" + std::to_string(::getpid());
        dir_ = std::filesystem::temp_directory_path() / (prefix_ + "_files");
        std::filesystem::create_directories(dir_);
        document_ = dir_ / "note.txt";
        std::ofstream(document_) << "A short note.\n";
    }

    void TearDown() override {
        set_timeouts(Timeouts{});
        // Deleting a queue also gets rid of jobs a failed test left on it. The outcome is not
        // checked, so one queue that cannot be deleted does not keep the others from being tried.
        for (const auto& q : made_) admin(IPP_OP_CUPS_DELETE_PRINTER, q);
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }

    // A queue that prints to nowhere at once, or (hold) one that keeps each job printing.
    std::string make_queue(const std::string& suffix, bool hold = false) {
        const std::string name = prefix_ + "_" + suffix;
        const char* hold_scheme = std::getenv("PAGEWELL_TEST_HOLD_BACKEND");
        const std::string device = hold ? std::string(hold_scheme ? hold_scheme : "pagewell-hold") + ":/" : "file:///dev/null";
        auto answer = admin(IPP_OP_CUPS_ADD_MODIFY_PRINTER, name, [&](ipp_t* req) {
            ippAddString(req, IPP_TAG_OPERATION, IPP_TAG_NAME, "ppd-name", nullptr, "drv:///sample.drv/generic.ppd");
            ippAddString(req, IPP_TAG_PRINTER, IPP_TAG_URI, "device-uri", nullptr, device.c_str());
            // A new CUPS queue starts out stopped and refusing jobs, so both are set here;
            // otherwise the jobs of a test would be turned away.
            ippAddBoolean(req, IPP_TAG_PRINTER, "printer-is-accepting-jobs", 1);
            ippAddInteger(req, IPP_TAG_PRINTER, IPP_TAG_ENUM, "printer-state", IPP_PSTATE_IDLE);
        });
        // Low IPP status codes mean success, and the error codes lie above this one. The name goes
        // into made_ even after an error, so TearDown still tries to delete a half-made queue.
        EXPECT_LE(cupsLastError(), IPP_STATUS_OK_CONFLICTING) << cupsLastErrorString();
        made_.push_back(name);
        return name;
    }

    std::optional<PrintQueue> queue_named(const std::string& name) {
        auto all = queues();
        EXPECT_TRUE(all) << all.error();
        if (!all) return std::nullopt;
        for (auto& q : *all) {
            if (q.name == name) return q;
        }
        return std::nullopt;
    }

    // Filtered by queue because jobs() also returns those of tests running at the same time. The
    // order of jobs() is kept, which some tests check.
    std::vector<PrintJob> jobs_on(const std::string& queue) {
        auto all = jobs();
        EXPECT_TRUE(all) << all.error();
        std::vector<PrintJob> out;
        if (all) {
            for (auto& j : *all) {
                if (j.queue == queue) out.push_back(j);
            }
        }
        return out;
    }

    // Waits until the only job on the queue satisfies pred. The bound allows for the print
    // server's filters on a loaded machine; a passing wait ends as soon as the job is there.
    std::optional<PrintJob> wait_for_job(const std::string& queue, const std::function<bool(const PrintJob&)>& pred) {
        for (auto deadline = std::chrono::steady_clock::now() + 60s; std::chrono::steady_clock::now() < deadline;) {
            auto on = jobs_on(queue);
            // A second job on the queue keeps this from matching, so the wait would run its full
            // 60 seconds; use it on queues with a single job.
            if (on.size() == 1 && pred(on[0])) return on[0];
            std::this_thread::sleep_for(100ms);
        }
        return std::nullopt;
    }

    std::optional<QueueState> wait_for_state(const std::string& queue, QueueState want) {
        std::optional<QueueState> last;
        for (auto deadline = std::chrono::steady_clock::now() + 60s; std::chrono::steady_clock::now() < deadline;) {
            // The last state seen is returned even when the wait runs out, so a failed comparison
            // shows where the queue got stuck.
            if (auto q = queue_named(queue)) last = q->state;
            if (last == want) break;
            std::this_thread::sleep_for(100ms);
        }
        return last;
    }

    std::string prefix_;
    std::filesystem::path dir_;
    std::filesystem::path document_;
    std::vector<std::string> made_;
};

TEST_F(PrintServer, QueueStatesIdlePrintingPausedAndNotAccepting) {
    const auto idle = make_queue("idle");
    const auto busy = make_queue("busy", true);
    const auto paused = make_queue("paused");
    const auto closed = make_queue("closed");

    ASSERT_TRUE(print_document(busy, document_, 1, false));
    ASSERT_TRUE(set_enabled(paused, false));
    admin(IPP_OP_CUPS_REJECT_JOBS, closed);

    // Only this queue has to be waited for: the server starts its job in its own time, while
    // pausing and rejecting are done when their calls return.
    EXPECT_EQ(wait_for_state(busy, QueueState::Printing), QueueState::Printing);
    const auto i = queue_named(idle), p = queue_named(paused), c = queue_named(closed);
    ASSERT_TRUE(i && p && c);
    EXPECT_EQ(i->state, QueueState::Ready);
    EXPECT_TRUE(i->accepting);
    EXPECT_TRUE(i->responded);
    EXPECT_EQ(p->state, QueueState::Paused);
    EXPECT_TRUE(p->accepting);  // pausing keeps taking documents
    EXPECT_EQ(c->state, QueueState::Ready);
    EXPECT_FALSE(c->accepting);
    // IPP answers none when a queue has no reasons to give; the listing must drop that keyword.
    for (const auto& q : {*i, *p, *c}) {
        for (const auto& r : q.state_reasons) EXPECT_NE(r, "none");
    }

    // Resuming undoes both: the paused queue runs and the closed one takes documents again.
    ASSERT_TRUE(set_enabled(paused, true));
    ASSERT_TRUE(set_enabled(closed, true));
    EXPECT_EQ(queue_named(paused)->state, QueueState::Ready);
    EXPECT_TRUE(queue_named(closed)->accepting);
    EXPECT_TRUE(cancel_job(jobs_on(busy).at(0).id));
}

TEST_F(PrintServer, DefaultChangeShowsInTheNextListing) {
    const auto a = make_queue("a");
    const auto b = make_queue("b");
    // The default belongs to the whole server, so a test setting another one at the same time
    // would upset this one. Elsewhere in this file set_default is called only with names it has to
    // refuse.
    ASSERT_TRUE(set_default(a));
    EXPECT_TRUE(queue_named(a)->is_default);
    EXPECT_FALSE(queue_named(b)->is_default);
    ASSERT_TRUE(set_default(b));
    EXPECT_FALSE(queue_named(a)->is_default);
    EXPECT_TRUE(queue_named(b)->is_default);
    auto all = queues();
    ASSERT_TRUE(all);
    EXPECT_EQ(std::count_if(all->begin(), all->end(), [](const PrintQueue& q) { return q.is_default; }), 1);
}

TEST_F(PrintServer, PrintedJobCarriesCopiesAndTwoSided) {
    // The holding queue keeps both jobs unfinished while they are looked at. Below, on[0] must be
    // the first one sent, so unfinished jobs are expected oldest first.
    const auto q = make_queue("copies", true);
    ASSERT_TRUE(print_document(q, document_, 3, true));
    ASSERT_TRUE(print_document(q, document_, 1, false));
    const auto on = jobs_on(q);
    ASSERT_EQ(on.size(), 2u);
    const struct {
        int copies;
        const char* sides;
    } expected[] = {{3, "two-sided-long-edge"}, {1, "one-sided"}};
    for (std::size_t n = 0; n < 2; ++n) {
        const auto& job = on[n];
        EXPECT_EQ(job.title, "note.txt");
        EXPECT_EQ(job.submitted, "today");
        EXPECT_TRUE(job.is_active_job());
        // Asked of the server directly, so the check is on what it stored for the job and not on
        // what the service says about it.
        Ipp answer(cupsDoRequest(CUPS_HTTP_DEFAULT, job_request(IPP_OP_GET_JOB_ATTRIBUTES, job.id), "/"));
        ASSERT_TRUE(answer);
        ipp_attribute_t* copies = ippFindAttribute(answer.get(), "copies", IPP_TAG_INTEGER);
        ipp_attribute_t* sides = ippFindAttribute(answer.get(), "sides", IPP_TAG_KEYWORD);
        ASSERT_TRUE(copies && sides);
        EXPECT_EQ(ippGetInteger(copies, 0), expected[n].copies);
        EXPECT_STREQ(ippGetString(sides, 0, nullptr), expected[n].sides);
        EXPECT_TRUE(cancel_job(job.id));
    }
}

TEST_F(PrintServer, FinishedJobsAreListed) {
    const auto q = make_queue("done");
    ASSERT_TRUE(print_document(q, document_, 1, false));
    const auto job = wait_for_job(q, [](const PrintJob& j) { return j.state == JobState::Printed; });
    ASSERT_TRUE(job);
    EXPECT_TRUE(job->is_finished_job());
    EXPECT_EQ(job->id.substr(0, q.size() + 1), q + "-");
    EXPECT_FALSE(job->user.empty());
    EXPECT_GT(job->size_bytes, 0u);
}

// More jobs than a server may list in one answer of every job: each one not finished is listed,
// the newest too, and the finished ones follow, the most recent first.
TEST_F(PrintServer, ManyJobsListEveryUnfinishedOneAndTheLatestFinishedNewestFirst) {
    const auto q = make_queue("many");
    ASSERT_TRUE(set_enabled(q, false));  // every job waits
    // Jobs without documents, all on one connection, so 701 of them take a moment.
    std::vector<int> made;
    // IPP_OP_CREATE_JOB makes a job without sending any data. The returned numbers are kept in
    // order of making, so made.back() is the newest job and made[0] the oldest.
    for (int i = 0; i < 701; ++i) {
        ipp_t* req = ippNewRequest(IPP_OP_CREATE_JOB);
        ippAddString(req, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, printer_uri(q).c_str());
        ippAddString(req, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
        Ipp answer(cupsDoRequest(CUPS_HTTP_DEFAULT, req, "/"));
        ipp_attribute_t* id = answer ? ippFindAttribute(answer.get(), "job-id", IPP_TAG_INTEGER) : nullptr;
        ASSERT_TRUE(id) << i << ": " << cupsLastErrorString();
        made.push_back(ippGetInteger(id, 0));
    }
    const auto listed_ids = [&](bool finished) {
        std::vector<std::string> ids;
        for (const PrintJob& j : jobs_on(q)) {
            if (finished ? j.is_finished_job() : j.is_active_job()) ids.push_back(j.id);
        }
        return ids;
    };
    const auto id_of = [&](int n) { return q + "-" + std::to_string(n); };
    {
        const auto active = listed_ids(false);
        EXPECT_EQ(active.size(), 701u);
        EXPECT_NE(std::ranges::find(active, id_of(made.back())), active.end()) << "the newest job";
    }

    // The oldest 600 canceled, so they are finished, in two groups a second apart: the server
    // orders finished jobs by the second they finished in, and the later group is the most recent.
    for (int i = 0; i < 600; ++i) {
        // Slept once, after the first 300; 1100 ms is more than a second, so the two groups cannot
        // share a finishing second.
        if (i == 300) std::this_thread::sleep_for(1100ms);
        ipp_t* req = job_request(IPP_OP_CANCEL_JOB, id_of(made[i]));
        ippAddString(req, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
        Ipp answer(cupsDoRequest(CUPS_HTTP_DEFAULT, req, "/jobs/"));
        ASSERT_LE(cupsLastError(), IPP_STATUS_OK_CONFLICTING) << i << ": " << cupsLastErrorString();
    }
    // 701 made less 600 canceled leaves 101 waiting.
    const auto active = listed_ids(false);
    EXPECT_EQ(active.size(), 101u);
    EXPECT_NE(std::ranges::find(active, id_of(made.back())), active.end()) << "the newest job";
    const auto finished = listed_ids(true);
    // The listing may leave out older finished jobs, so no exact count is asked for, only 50 or
    // more.
    ASSERT_GE(finished.size(), 50u) << "a full history";
    // made[599] is canceled last and has the highest number among the canceled, so it leads by
    // time as well as by number.
    EXPECT_EQ(finished.front(), id_of(made[599])) << "the newest finished job first";
    const auto number = [](const std::string& id) { return std::stoi(id.substr(id.rfind('-') + 1)); };
    EXPECT_TRUE(std::ranges::is_sorted(finished, std::ranges::greater{}, number)) << "newest first";
}

TEST_F(PrintServer, CancelAndRetryRealJobs) {
    const auto q = make_queue("retry", true);
    ASSERT_TRUE(print_document(q, document_, 1, false));
    auto job = wait_for_job(q, [](const PrintJob& j) { return j.state == JobState::InProgress; });
    ASSERT_TRUE(job);
    ASSERT_TRUE(cancel_job(job->id));
    job = wait_for_job(q, [](const PrintJob& j) { return j.state == JobState::Canceled; });
    ASSERT_TRUE(job);
    EXPECT_FALSE(cancel_job(job->id));  // already finished

    // A finished job prints again.
    ASSERT_TRUE(retry_job(job->id));
    // wait_for_job accepts a queue with exactly one job, so this also shows that the retry
    // restarted the same job and did not add another; the cancel after it relies on the id being
    // unchanged.
    ASSERT_TRUE(wait_for_job(q, [](const PrintJob& j) { return j.is_active_job(); }));
    ASSERT_TRUE(cancel_job(job->id));

    // A held job is released.
    const auto held_queue = make_queue("held");
    // With the queue paused, a released job stays Waiting and cannot run off before it is looked
    // at.
    ASSERT_TRUE(set_enabled(held_queue, false));
    ASSERT_TRUE(print_document(held_queue, document_, 1, false));
    const auto held = jobs_on(held_queue).at(0);
    {
        ipp_t* req = job_request(IPP_OP_HOLD_JOB, held.id);
        ippAddString(req, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
        Ipp answer(cupsDoRequest(CUPS_HTTP_DEFAULT, req, "/jobs/"));
        ASSERT_LE(cupsLastError(), IPP_STATUS_OK_CONFLICTING) << cupsLastErrorString();
    }
    EXPECT_EQ(jobs_on(held_queue).at(0).state, JobState::NeedsAttention);
    ASSERT_TRUE(retry_job(held.id));
    EXPECT_EQ(jobs_on(held_queue).at(0).state, JobState::Waiting);
}

TEST_F(PrintServer, FailuresForUnknownAndMalformedNames) {
    const auto q = make_queue("real");
    ASSERT_TRUE(print_document(q, document_, 1, false));
    const auto real_job = jobs_on(q).at(0).id;
    // A real job number behind the name of a queue that does not exist, such as
    // t_no_such_queue_4242-17. The number alone would find a job, so a refusal shows that the
    // queue part counts too.
    const std::string other_queue_job = "t_no_such_queue_" + std::to_string(::getpid()) +
                                        real_job.substr(real_job.rfind('-'));
    const std::string missing = prefix_ + "_missing";
    // The explicit length keeps the NUL inside the string; without it the name would end at a. The
    // others are a name never made, an empty one, one with a newline and one with slashes.
    const std::vector<std::string> bad_queues = {missing, "", std::string("a\0b", 3), "bad\nname", "x/../y"};
    for (const auto& name : bad_queues) {
        EXPECT_FALSE(set_default(name)) << name;
        EXPECT_FALSE(set_enabled(name, true)) << name;
        EXPECT_FALSE(set_enabled(name, false)) << name;
        EXPECT_FALSE(print_document(name, document_, 1, false)) << name;
    }
    // An unused number, no hyphen, no digits, a NUL in the queue part, another queue's job and
    // nothing at all. Both operations have to refuse each of them.
    const std::vector<std::string> bad_jobs = {q + "-999999", "nodash", q + "-x", std::string("q\0-1", 4),
                                               other_queue_job, ""};
    for (const auto& id : bad_jobs) {
        EXPECT_FALSE(cancel_job(id)) << id;
        EXPECT_FALSE(retry_job(id)) << id;
    }
    // The job of another queue's id was left alone.
    EXPECT_EQ(jobs_on(q).size(), 1u);
}

TEST_F(PrintServer, PrintRefusesWhatIsNotARegularFileAndCopiesOutOfRange) {
    const auto q = make_queue("refuse");
    const auto fifo = dir_ / "fifo";
    // Opening a fifo to read waits for a writer by default, so a print call that simply opened it
    // would hang here and not fail.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    for (const auto& path : {dir_, fifo, std::filesystem::path("/dev/null"), dir_ / "absent.pdf"}) {
        EXPECT_FALSE(print_document(q, path, 1, false)) << path;
    }
    // 0 and 100 fall just outside the accepted range, and 99, its upper end, has to go through.
    EXPECT_FALSE(print_document(q, document_, 0, false));
    EXPECT_FALSE(print_document(q, document_, 100, false));
    // Checked before the good request, so an empty list shows that none of the refused ones left a
    // job behind.
    EXPECT_TRUE(jobs_on(q).empty());
    EXPECT_TRUE(print_document(q, document_, 99, false));
}

TEST_F(PrintServer, AddingRefusesOtherSchemesAndControlCharacters) {
    // Each pair is a URI and a queue name. The first three have a scheme other than ipps, the
    // fourth has a newline in the host, the fifth a NUL in its name, kept by the length of 8, and
    // the last is no URI.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"file:///etc/passwd", "Files"},
        {"ipp://127.0.0.1:1/ipp/print", "Plain"},
        {"socket://127.0.0.1:9100", "Raw"},
        {"ipps://host\n.local/ipp/print", "Newline"},
        {"ipps://127.0.0.1:1/ipp/print", std::string("Nul\0name", 8)},
        {"not a uri", "Junk"},
    };
    for (const auto& [uri, name] : cases) EXPECT_FALSE(add_driverless(uri, name)) << uri;
}

}  // namespace
}  // namespace hostops::printing
