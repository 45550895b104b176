/*
 * Builds IPP answers in memory with CUPS calls and checks the queue and job records read from
 * them. Small helpers write one attribute group per printer or job, and the result goes straight
 * to queues_from_answer or jobs_from_answer, so no print server is needed. The remaining tests
 * feed the mapping rules directly: states, submission dates and progress. Time is passed in as a
 * number rather than read from the clock, which keeps the date results fixed.
 */
#include <gtest/gtest.h>

#include <functional>

#include "handles/owned.hpp"
#include "ipp_records.hpp"

namespace hostops::printing::detail {
namespace {

using Ipp = handles::Owned<ipp_t, ippDelete>;

// The defaults describe an idle printer that accepts jobs and reports no markers, so a test sets
// only what it is about. The lists hold bare pointers, so their strings must live until the answer
// has been built; the tests use literals.
struct PrinterSpec {
    std::string name;
    int state = IPP_PSTATE_IDLE;
    std::vector<const char*> reasons = {"none"};
    bool accepting = true;
    std::vector<const char*> marker_names;
    std::vector<const char*> marker_colors;
    std::vector<int> marker_levels;
};

PrinterSpec printer(std::string name, int state = IPP_PSTATE_IDLE, std::vector<const char*> reasons = {"none"}) {
    PrinterSpec p;
    p.name = std::move(name);
    p.state = state;
    p.reasons = std::move(reasons);
    return p;
}

// The separator comes first because it ends the previous group; without it two printers would run
// together as one. An empty marker list adds no attribute, which differs from a list with blank
// entries. CUPS copies the strings, so the spec may go away afterwards.
void add_printer(ipp_t* answer, const PrinterSpec& p) {
    ippAddSeparator(answer);
    ippAddString(answer, IPP_TAG_PRINTER, IPP_TAG_NAME, "printer-name", nullptr, p.name.c_str());
    ippAddInteger(answer, IPP_TAG_PRINTER, IPP_TAG_ENUM, "printer-state", p.state);
    ippAddStrings(answer, IPP_TAG_PRINTER, IPP_TAG_KEYWORD, "printer-state-reasons", static_cast<int>(p.reasons.size()),
                  nullptr, p.reasons.data());
    ippAddBoolean(answer, IPP_TAG_PRINTER, "printer-is-accepting-jobs", p.accepting);
    if (!p.marker_names.empty()) {
        ippAddStrings(answer, IPP_TAG_PRINTER, IPP_TAG_NAME, "marker-names", static_cast<int>(p.marker_names.size()),
                      nullptr, p.marker_names.data());
    }
    if (!p.marker_colors.empty()) {
        ippAddStrings(answer, IPP_TAG_PRINTER, IPP_TAG_NAME, "marker-colors", static_cast<int>(p.marker_colors.size()),
                      nullptr, p.marker_colors.data());
    }
    if (!p.marker_levels.empty()) {
        ippAddIntegers(answer, IPP_TAG_PRINTER, IPP_TAG_INTEGER, "marker-levels", static_cast<int>(p.marker_levels.size()),
                       p.marker_levels.data());
    }
}

// The caller owns the answer and must keep it alive while passing its raw pointer on. With no
// printers it holds just the operation attribute, which must read as an empty list of queues.
Ipp answer_with(const std::vector<PrinterSpec>& printers) {
    Ipp answer(ippNew());
    ippAddString(answer.get(), IPP_TAG_OPERATION, IPP_TAG_CHARSET, "attributes-charset", nullptr, "utf-8");
    for (const auto& p : printers) add_printer(answer.get(), p);
    return answer;
}

TEST(QueueRecords, StatesReasonsAcceptingAndDefault) {
    struct Case {
        PrinterSpec spec;
        QueueState state;
        bool responded;
        std::vector<std::string> reasons;
    };
    // A stopped printer is Paused before anything else is considered. Next, a reason such as
    // offline-report, connecting-to-device or timed-out-error makes it Unreachable, even while
    // processing. Other reasons, such as low toner, leave the state alone. The keyword "none" is
    // dropped: "slow" sends none and timed-out-error, and only the second is kept.
    const std::vector<Case> cases = {
        {printer("idle"), QueueState::Ready, true, {}},
        {printer("busy", IPP_PSTATE_PROCESSING), QueueState::Printing, true, {}},
        {printer("paused", IPP_PSTATE_STOPPED, {"paused"}), QueueState::Paused, true, {"paused"}},
        {printer("away", IPP_PSTATE_IDLE, {"offline-report"}), QueueState::Unreachable, false, {"offline-report"}},
        {printer("dialing", IPP_PSTATE_PROCESSING, {"connecting-to-device"}),
         QueueState::Unreachable, false, {"connecting-to-device"}},
        {printer("slow", IPP_PSTATE_IDLE, {"none", "timed-out-error"}), QueueState::Unreachable, false, {"timed-out-error"}},
        // Paused by its owner: shown as paused even while the device is away.
        {printer("off", IPP_PSTATE_STOPPED, {"offline-report"}), QueueState::Paused, false,
         {"offline-report"}},
        {printer("paper", IPP_PSTATE_IDLE, {"media-empty-warning", "toner-low-report"}), QueueState::Ready, true,
         {"media-empty-warning", "toner-low-report"}},
    };
    std::vector<PrinterSpec> specs;
    for (const auto& c : cases) specs.push_back(c.spec);
    // Kept out of the table because the loop expects every table entry to accept jobs. Refusing
    // jobs must not change the state, which stays Ready.
    specs.push_back(printer("closed"));
    specs.back().accepting = false;
    auto answer = answer_with(specs);
    const auto entries = queues_from_answer(answer.get(), std::string("busy"));
    ASSERT_EQ(entries.size(), cases.size() + 1);
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const PrintQueue& q = entries[i].queue;
        EXPECT_EQ(q.name, cases[i].spec.name);
        EXPECT_EQ(q.state, cases[i].state) << q.name;
        EXPECT_EQ(q.responded, cases[i].responded) << q.name;
        EXPECT_EQ(q.state_reasons, cases[i].reasons) << q.name;
        // The default comes from the name passed beside the answer, not from an attribute in it.
        EXPECT_EQ(q.is_default, q.name == "busy");
        EXPECT_TRUE(q.accepting);
        EXPECT_FALSE(q.supplies.has_value());
    }
    EXPECT_FALSE(entries.back().queue.accepting);
    EXPECT_EQ(entries.back().queue.state, QueueState::Ready);
    EXPECT_TRUE(queues_from_answer(answer_with({}).get(), std::nullopt).empty());
}

TEST(QueueRecords, SuppliesFromMarkers) {
    PrinterSpec ink = printer("ink");
    ink.marker_names = {"Black", "Cyan", "Waste", "Magenta", "Yellow"};
    ink.marker_colors = {"#111111", "none", "", "#FF00FF"};
    ink.marker_levels = {72, -1, 150, -3};
    auto answer = answer_with({ink});
    const auto entries = queues_from_answer(answer.get(), std::nullopt);
    ASSERT_EQ(entries.size(), 1u);
    // Names decide how many supplies there are, and colors and levels are matched to them by
    // position. A color of "none" and the negative levels -1 and -3 become no value, while 150 is
    // capped at 100. Yellow is fifth but the other lists have four entries, so it keeps its name
    // with neither color nor level.
    const std::vector<SupplyLevel> expected = {
        {"Black", "#111111", 72},
        {"Cyan", std::nullopt, std::nullopt},
        {"Waste", std::nullopt, 100},
        {"Magenta", "#FF00FF", std::nullopt},
        {"Yellow", std::nullopt, std::nullopt},
    };
    EXPECT_EQ(entries[0].queue.supplies, expected);
}

// Each function fills one job group and runs before this returns, so lambdas may capture the
// test's locals by reference.
Ipp job_answer(std::initializer_list<std::function<void(ipp_t*)>> jobs) {
    Ipp answer(ippNew());
    for (const auto& fill : jobs) {
        ippAddSeparator(answer.get());
        fill(answer.get());
    }
    return answer;
}

// The attributes shared by the jobs in this test. The queue name is not sent separately; it has to
// be read from the printer URI. The creation time is in seconds since 1970.
void job_basics(ipp_t* a, int id, const char* uri, int state, int created) {
    ippAddInteger(a, IPP_TAG_JOB, IPP_TAG_INTEGER, "job-id", id);
    ippAddString(a, IPP_TAG_JOB, IPP_TAG_URI, "job-printer-uri", nullptr, uri);
    ippAddInteger(a, IPP_TAG_JOB, IPP_TAG_ENUM, "job-state", state);
    ippAddInteger(a, IPP_TAG_JOB, IPP_TAG_INTEGER, "time-at-creation", created);
}

TEST(JobRecords, FieldsStatesAndCounters) {
    const std::time_t now = 1700000000;
    // One minute before now, which is 22:13:20 UTC, so both fall on the same calendar day and the
    // text is "today".
    const int t = static_cast<int>(now) - 60;
    auto answer = job_answer({
        [&](ipp_t* a) {
            job_basics(a, 42, "ipp://localhost/printers/Studio_printer", IPP_JSTATE_PROCESSING, t);
            ippAddString(a, IPP_TAG_JOB, IPP_TAG_NAME, "job-name", nullptr, "Report.pdf");
            ippAddString(a, IPP_TAG_JOB, IPP_TAG_NAME, "job-originating-user-name", nullptr, "ada");
            ippAddInteger(a, IPP_TAG_JOB, IPP_TAG_INTEGER, "job-k-octets", 3);
            ippAddInteger(a, IPP_TAG_JOB, IPP_TAG_INTEGER, "job-impressions", 12);
            ippAddInteger(a, IPP_TAG_JOB, IPP_TAG_INTEGER, "job-impressions-completed", 8);
        },
        [&](ipp_t* a) {
            job_basics(a, 7, "ipp://localhost/printers/Front%20desk", IPP_JSTATE_HELD, t);
            ippAddInteger(a, IPP_TAG_JOB, IPP_TAG_INTEGER, "job-media-sheets", 2);
            ippAddInteger(a, IPP_TAG_JOB, IPP_TAG_INTEGER, "job-media-sheets-completed", 1);
        },
        [&](ipp_t* a) {
            job_basics(a, 8, "ipp://localhost/printers/q", IPP_JSTATE_COMPLETED, t);
            ippAddInteger(a, IPP_TAG_JOB, IPP_TAG_INTEGER, "job-impressions-completed", 5);
        },
        [&](ipp_t* a) { job_basics(a, 9, "not a uri", IPP_JSTATE_COMPLETED, t); },
    });
    const auto jobs = jobs_from_answer(answer.get(), now);
    // Four jobs went in. Job 9 is left out because no queue can be read from its URI, and the rest
    // keep their order.
    ASSERT_EQ(jobs.size(), 3u);
    EXPECT_EQ(jobs[0].id, "Studio_printer-42");
    EXPECT_EQ(jobs[0].queue, "Studio_printer");
    EXPECT_EQ(jobs[0].title, "Report.pdf");
    EXPECT_EQ(jobs[0].user, "ada");
    EXPECT_EQ(jobs[0].submitted, "today");
    // The attribute counts units of 1024 bytes, so 3 becomes 3072.
    EXPECT_EQ(jobs[0].size_bytes, 3072u);
    EXPECT_EQ(jobs[0].pages_done, 8u);
    EXPECT_EQ(jobs[0].pages_total, 12u);
    EXPECT_EQ(jobs[0].state, JobState::InProgress);
    // The URI's last part, Front%20desk, is percent-decoded before it is joined to the job number.
    EXPECT_EQ(jobs[1].id, "Front desk-7");
    EXPECT_EQ(jobs[1].state, JobState::NeedsAttention);
    EXPECT_EQ(jobs[1].title, std::nullopt);
    // This job sends no impression counters, so the media sheet counters are used instead: 1 of 2.
    EXPECT_EQ(jobs[1].pages_done, 1u);
    EXPECT_EQ(jobs[1].pages_total, 2u);
    EXPECT_EQ(jobs[2].state, JobState::Printed);
    // No total was sent for this completed job, so its 5 finished pages also serve as the total.
    EXPECT_EQ(jobs[2].pages_total, 5u);
    EXPECT_TRUE(jobs[2].is_finished_job());
}

// The service's answer and a device check both come through this rule: a stopped printer stays
// paused whether or not it answered.
TEST(QueueRecords, StateMapping) {
    struct Case {
        int ipp;
        bool responded;
        QueueState ours;
    };
    // The value 42 is no IPP printer state; with a printer that responded it counts as Ready.
    const std::vector<Case> cases = {
        {IPP_PSTATE_IDLE, true, QueueState::Ready},          {IPP_PSTATE_IDLE, false, QueueState::Unreachable},
        {IPP_PSTATE_PROCESSING, true, QueueState::Printing}, {IPP_PSTATE_PROCESSING, false, QueueState::Unreachable},
        {IPP_PSTATE_STOPPED, true, QueueState::Paused},      {IPP_PSTATE_STOPPED, false, QueueState::Paused},
        {42, true, QueueState::Ready},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(queue_state_from_ipp(c.ipp, c.responded), c.ours) << c.ipp << " " << c.responded;
    }
}

TEST(JobRecords, StateMapping) {
    // Held and stopped jobs both need someone to act. The unknown value 42 is taken as still in
    // progress, not as an end state.
    const std::vector<std::pair<int, JobState>> cases = {
        {IPP_JSTATE_PENDING, JobState::Waiting},      {IPP_JSTATE_HELD, JobState::NeedsAttention},
        {IPP_JSTATE_PROCESSING, JobState::InProgress}, {IPP_JSTATE_STOPPED, JobState::NeedsAttention},
        {IPP_JSTATE_CANCELED, JobState::Canceled},    {IPP_JSTATE_ABORTED, JobState::Failed},
        {IPP_JSTATE_COMPLETED, JobState::Printed},    {42, JobState::InProgress},
    };
    for (const auto& [ipp, ours] : cases) EXPECT_EQ(job_state_from_ipp(ipp), ours) << ipp;
}

TEST(JobRecords, SubmittedTextByCalendarDay) {
    // Calendar days depend on the local time zone, so it is fixed before any text is made; tzset
    // makes the C library take up the change.
    setenv("TZ", "UTC", 1);
    tzset();
    const std::time_t now = 1709294400;  // 1 March 2024, 12:00 UTC
    struct Case {
        std::time_t when;
        std::string text;
    };
    // The day boundary counts, not the hours passed. Twelve hours back is midnight and still
    // today, and one second more is yesterday. Thirty-six hours back is the first second of 29
    // February, so one second more gives a full date, written without a leading zero.
    const std::vector<Case> cases = {
        {now, "today"},
        {now - 12 * 3600, "today"},                 // midnight
        {now - 12 * 3600 - 1, "yesterday"},         // 29 February, 23:59:59
        {now - 36 * 3600, "yesterday"},
        {now - 36 * 3600 - 1, "28 February 2024"},
        {1704067200, "1 January 2024"},
    };
    for (const auto& c : cases) EXPECT_EQ(submitted_text(c.when, now), c.text) << c.when;
}

TEST(JobProgress, PercentFromCountersAndWholeOncePrinted) {
    struct Case {
        std::optional<std::uint32_t> done, total;
        JobState state;
        std::optional<std::uint8_t> percent;
    };
    // The percentage is rounded down: 8 of 12 is 66.67 and gives 66. More pages than the total, as
    // in 20 of 12, stop at 100, and a zero or absent total gives no value. Four billion times 100
    // does not fit in 32 bits, so that row fails if the product is not computed in a wider type.
    const std::vector<Case> cases = {
        {8, 12, JobState::InProgress, 66},
        {0, 3, JobState::InProgress, 0},
        {12, 12, JobState::InProgress, 100},
        {20, 12, JobState::InProgress, 100},
        {5, 0, JobState::InProgress, std::nullopt},
        {std::nullopt, 12, JobState::Waiting, std::nullopt},
        {3, std::nullopt, JobState::InProgress, std::nullopt},
        {4000000000u, 4000000000u, JobState::InProgress, 100},
        // A printed document is whole, with or without the server's page counts.
        {std::nullopt, std::nullopt, JobState::Printed, 100},
        {std::nullopt, 12, JobState::Printed, 100},
        {2, 12, JobState::Printed, 100},
        {0, 0, JobState::Printed, 100},
        // A canceled or failed one is not.
        {std::nullopt, std::nullopt, JobState::Canceled, std::nullopt},
        {6, 12, JobState::Failed, 50},
    };
    for (const auto& c : cases) {
        PrintJob job;
        job.pages_done = c.done;
        job.pages_total = c.total;
        job.state = c.state;
        EXPECT_EQ(job.progress_percent(), c.percent)
            << "state " << int(c.state) << ", " << c.done.value_or(0) << "/" << c.total.value_or(0);
    }
}

}  // namespace
}  // namespace hostops::printing::detail
