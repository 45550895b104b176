// Run by driverless_test.sh inside its own network namespace, where an IPP Everywhere printer
// announces itself over DNS-SD to a private print server.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <thread>

#include "hostops/printing/printing.hpp"
#include "pagewell/testing/temp_dir.hpp"

namespace hostops::printing {
namespace {

using namespace std::chrono_literals;

std::string env(const char* name) {
    const char* v = std::getenv(name);
    return v ? v : "";
}

std::optional<DiscoveredPrinter> announced(const std::vector<DiscoveredPrinter>& found) {
    for (const auto& p : found) {
        if (p.name == env("PAGEWELL_DNSSD_PRINTER_NAME")) return p;
    }
    return std::nullopt;
}

TEST(Driverless, FoundWithinTheBoundThenAddedAsAWorkingQueue) {
    ASSERT_FALSE(env("PAGEWELL_DNSSD_PRINTER_NAME").empty()) << "run through driverless_test.sh";

    const auto started = std::chrono::steady_clock::now();
    const auto found = discover_driverless();
    const auto took = std::chrono::steady_clock::now() - started;
    ASSERT_TRUE(found) << found.error();
    // Bounded by the print server's search window and the connection's own limit after it; the
    // search commonly ends much sooner, but a loaded machine must pass too.
    EXPECT_LT(took, 30s);
    const auto printer = announced(*found);
    ASSERT_TRUE(printer) << "the announced printer was not found";
    EXPECT_TRUE(printer->uri.starts_with("ipps://")) << printer->uri;

    // Searching again at once, as a person does who did not see the printer, finds it again: the
    // printer answers the repeated questions later, but it does answer.
    const auto repeated = discover_driverless();
    ASSERT_TRUE(repeated) << repeated.error();
    EXPECT_TRUE(announced(*repeated)) << "a repeated search missed the printer";

    ASSERT_TRUE(add_driverless(printer->uri, printer->name));
    const std::string queue = "Studio_printer";
    auto listed = queues();
    ASSERT_TRUE(listed) << listed.error();
    const auto it = std::find_if(listed->begin(), listed->end(), [&](const PrintQueue& q) { return q.name == queue; });
    ASSERT_NE(it, listed->end());
    EXPECT_TRUE(it->accepting);
    EXPECT_NE(it->state, QueueState::Paused);

    // Once it has a queue it is no longer offered.
    const auto again = discover_driverless();
    ASSERT_TRUE(again) << again.error();
    EXPECT_FALSE(announced(*again));

    // Adding the same name again never replaces the queue that exists.
    ASSERT_TRUE(add_driverless(printer->uri, printer->name));
    listed = queues();
    ASSERT_TRUE(listed);
    EXPECT_EQ(std::count_if(listed->begin(), listed->end(),
                            [&](const PrintQueue& q) { return q.name.starts_with(queue); }),
              2);

    // The queue works: a document prints on the printer.
    const pagewell::testing::TempDir folder("driverless");
    const auto doc = folder.path() / "note.txt";
    std::ofstream(doc) << "Printed through the driverless queue.\n";
    ASSERT_TRUE(print_document(queue, doc, 1, false));
    std::optional<PrintJob> last;
    for (auto deadline = std::chrono::steady_clock::now() + 60s; std::chrono::steady_clock::now() < deadline;) {
        const auto all = jobs();
        ASSERT_TRUE(all) << all.error();
        for (const auto& j : *all) {
            if (j.queue == queue) last = j;
        }
        if (last && last->is_finished_job()) break;
        std::this_thread::sleep_for(200ms);
    }
    ASSERT_TRUE(last);
    EXPECT_EQ(last->state, JobState::Printed);
}

}  // namespace
}  // namespace hostops::printing
