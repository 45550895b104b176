/*
 * Checks that the start functions run their jobs on separate threads with fixed names and answer
 * through a channel. A quick job could end before its thread is seen, so the tests hold it first:
 * by a closed gate in the fake service, by HeldWork, or by an engine script that waits for a file.
 * The order is hold, start, look for the name among the process's threads, release, and only then
 * wait for the answer, which a held job cannot send. The preview test checks the answer alone.
 */
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <condition_variable>
#include <fstream>
#include <functional>
#include <mutex>
#include <set>

#include "jobs/start.hpp"
#include "held_work.hpp"
#include "jobs_fixtures.hpp"
#include "vask_ui/thread/spawn.hpp"

namespace pagewell::jobs {
namespace {

using namespace testing;
using vask_ui::thread::system_name;

// Holds every call to the print service until the test opens the gate.
class GatedService : public hp::testing::FakeService {
public:
    // Has to be called before the job starts; a call that has already passed wait() is not stopped
    // any more.
    void close() {
        std::lock_guard lock(mutex_);
        open_ = false;
    }
    // The flag changes under the mutex, so a waiter cannot test it, miss the notification and then
    // sleep on. The lock is released before notifying, so a woken thread need not wait for it.
    void open() {
        {
            std::lock_guard lock(mutex_);
            open_ = true;
        }
        cv_.notify_all();
    }

    // The comma operator finishes wait() before the base class is called and returns the result of
    // the latter. wait() has released the mutex by then, so the real work does not run under it.
    // The overrides below do the same.
    hp::Result<std::vector<hp::PrintQueue>> queues() override { return wait(), FakeService::queues(); }
    hp::Result<std::vector<hp::DiscoveredPrinter>> discover_driverless() override {
        return wait(), FakeService::discover_driverless();
    }
    hp::Status add_driverless(std::string_view uri, std::string_view name) override {
        return wait(), FakeService::add_driverless(uri, name);
    }
    hp::Status set_default(std::string_view queue) override { return wait(), FakeService::set_default(queue); }
    hp::Status set_enabled(std::string_view queue, bool enabled) override {
        return wait(), FakeService::set_enabled(queue, enabled);
    }
    hp::Status cancel_job(std::string_view id) override { return wait(), FakeService::cancel_job(id); }
    hp::Status retry_job(std::string_view id) override { return wait(), FakeService::retry_job(id); }
    hp::Status print_document(std::string_view queue, const std::filesystem::path& file, std::uint16_t copies,
                              bool two_sided) override {
        return wait(), FakeService::print_document(queue, file, copies, two_sided);
    }
    hp::Result<std::vector<std::uint8_t>> scan_page(std::string_view id, const hp::ScanSettings& s) override {
        return wait(), FakeService::scan_page(id, s);
    }

private:
    void wait() {
        std::unique_lock lock(mutex_);
        cv_.wait(lock, [&] { return open_; });
    }
    std::mutex mutex_;
    std::condition_variable cv_;
    // Open at first, so calls pass until a test closes the gate.
    bool open_ = true;
};

std::set<std::string> thread_names() {
    std::set<std::string> names;
    std::error_code ignored;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task", ignored)) {
        std::ifstream in(task.path() / "comm");
        std::string name;
        // A thread can end between the listing and the read. Its name then cannot be read and is
        // left out.
        if (std::getline(in, name)) names.insert(name);
    }
    return names;
}

bool wait_for_thread(const std::string& name) {
    // Polls, because the new thread may not have its name yet when the start function returns.
    // Linux keeps at most 15 characters of a thread name, so callers pass the result of
    // system_name and not the full name.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < deadline) {
        if (thread_names().contains(name)) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
}

const model::OutcomeTexts kTexts{"ok", "ok body", "failed", "failed body"};

class StartHelpers : public WithService<GatedService> {};

TEST_F(StartHelpers, EachJobRunsOnItsOwnNamedThreadAndAnswersOnce) {
    struct Case {
        std::string_view name;
        std::function<bool(MessageSender)> start;
    };
    const std::vector<Case> cases = {
        {"vask-add-printer", [](MessageSender s) { return start_add_printer(std::move(s), "ipps://a/ipp", "A", kTexts); }},
        {"vask-default-printer", [](MessageSender s) { return start_set_default(std::move(s), "A", kTexts); }},
        {"vask-toggle-printer", [](MessageSender s) { return start_set_enabled(std::move(s), "A", true, kTexts); }},
        {"vask-cancel-print-job", [](MessageSender s) { return start_cancel_job(std::move(s), "A-1", kTexts); }},
        {"vask-retry-print-job", [](MessageSender s) { return start_retry_job(std::move(s), "A-1", kTexts); }},
        {"vask-print-document",
         [](MessageSender s) { return start_print_document(std::move(s), "A", "/tmp/x.pdf", 2, false, kTexts); }},
        {"vask-printer-discovery", [](MessageSender s) { return start_discovery(std::move(s)); }},
        {"vask-scan-document",
         [](MessageSender s) { return start_scan(std::move(s), "test:0", "eng", "English", hp::ScanSettings{}); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name));
        // The loop uses one service for all cases, and the case before left the gate open, so it
        // has to be closed again before each start.
        service->close();
        auto [tx, rx] = vask_ui::channel::make_channel<model::SurfaceMessage>();
        ASSERT_TRUE(c.start(std::move(tx)));
        EXPECT_TRUE(wait_for_thread(system_name(c.name)));
        service->open();
        EXPECT_TRUE(wait_for(rx).has_value());
        // The job dropped its sender when it ended, and sent nothing more.
        while (std::holds_alternative<vask_ui::channel::Empty>(rx.try_receive())) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        EXPECT_TRUE(std::holds_alternative<vask_ui::channel::Disconnected>(rx.try_receive()));
    }
}

TEST_F(StartHelpers, TheRefreshThread) {
    service->close();
    // The refresh sends a DeviceSnapshot and not a SurfaceMessage, so it does not fit the table
    // above.
    auto [tx, rx] = vask_ui::channel::make_channel<model::DeviceSnapshot>();
    ASSERT_TRUE(start_refresh(std::move(tx)));
    EXPECT_TRUE(wait_for_thread(system_name("vask-pagewell-refresh")));
    service->open();
    EXPECT_TRUE(wait_for(rx).has_value());
}

TEST(StartHelpersWithoutService, SaveEditAndRecognitionThreads) {
    TempDir dir;
    {
        // The document's pictures are compressed on the save job's thread: held there, the job
        // can be seen by its name. (A FIFO cannot hold it: a save refuses one at once.)
        pagewell::testing::HeldWork held;
        auto [tx, rx] = vask_ui::channel::make_channel<model::SurfaceMessage>();
        std::vector<model::ScannedPage> pages(1);
        // 4 by 4 pixels with 4 bytes each, 64 bytes in all; the size has to match the width and
        // height set below.
        pages[0].rgba = std::make_shared<std::vector<std::uint8_t>>(4 * 4 * 4, 7);
        pages[0].width = pages[0].height = 4;
        ASSERT_TRUE(start_save_document(std::move(tx), dir.path() / "scan.pdf", pages, kTexts));
        EXPECT_TRUE(wait_for_thread(system_name("vask-save-scanned-page")));
        held.release();
        auto message = wait_for(rx);
        ASSERT_TRUE(message.has_value());
        EXPECT_EQ(std::get<model::msg::DocumentSaveFinished>(*message).notice.success, true);
    }
    {
        pagewell::testing::HeldWork held;
        auto [tx, rx] = vask_ui::channel::make_channel<model::SurfaceMessage>();
        model::ScannedPage page;
        page.rgba = std::make_shared<std::vector<std::uint8_t>>(4 * 2 * 4, 7);
        page.width = 4;
        page.height = 2;
        ASSERT_TRUE(start_page_edit(std::move(tx), page, jobs::EditRequest{model::PageEdit::Rotating, {}}));
        EXPECT_TRUE(wait_for_thread(system_name("vask-edit-scanned-page")));
        held.release();
        auto message = wait_for(rx);
        ASSERT_TRUE(message.has_value());
        EXPECT_TRUE(std::get<model::msg::PageEditFinished>(*message).result.has_value());
    }
    {
        const auto gate = dir.path() / "gate";
        // The script loops until the gate file exists and then exits with 1. The recognition thus
        // stays on its thread while its name is looked up, and it still has to answer although the
        // engine failed.
        const auto bin = fake_engine(dir, "while [ ! -e '" + gate.string() + "' ]; do sleep 0.01; done\nexit 1");
        ScopedPath path(bin.string() + ":/usr/bin:/bin");
        auto [tx, rx] = vask_ui::channel::make_channel<model::SurfaceMessage>();
        auto rgba = std::make_shared<std::vector<std::uint8_t>>(8 * 8 * 4, 255);
        ASSERT_TRUE(start_recognition(std::move(tx), "English", rgba, rgba, 8, 8));
        EXPECT_TRUE(wait_for_thread(system_name("vask-recognize-scanned-page")));
        std::ofstream{gate};
        EXPECT_TRUE(wait_for(rx).has_value());
    }
}

TEST(StartHelpersWithoutService, ThePreviewAnswersOnItsOwnChannel) {
    TempDir dir;
    auto [tx, rx] = vask_ui::channel::make_channel<std::optional<hp::PreviewImage>>();
    ASSERT_TRUE(start_print_preview(std::move(tx), dir.write("a.txt", std::string("hello"))));
    auto answer = wait_for(rx);
    // Two optionals are nested here: the outer one tells whether an answer came, the inner one
    // whether that answer holds a picture.
    ASSERT_TRUE(answer.has_value());
    EXPECT_TRUE(answer->has_value());
}

}  // namespace
}  // namespace pagewell::jobs
