// The service on a private session bus of its own (GIO's test bus), called the way another
// process would call it, with a thread standing in for the window's loop.

#include <gio/gio.h>
#include <gtest/gtest.h>

#include <ostream>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <thread>

#include "handles/gobject_ptr.hpp"
#include "handles/main_context.hpp"
#include "pagewell/testing/case_name.hpp"
#include "test_tree.hpp"
#include "vask_ui/actions_bus/service.hpp"
#include "vask_ui/wake/wake.hpp"

namespace vask_ui::actions_bus {
namespace {

using namespace std::chrono_literals;
using testing::TestRoot;

constexpr const char* kId = "org.example.Probe";
constexpr const char* kPath = "/org/example/Probe";
constexpr const char* kInterface = "org.example.Actions";

// Serves as the deleter of Client: the connection is closed before the reference is dropped, so
// the bus sees the caller leave even if another reference exists.
void close_client(GDBusConnection* client) noexcept {
    g_dbus_connection_close_sync(client, nullptr, nullptr);
    g_object_unref(client);
}
using Client = handles::Owned<GDBusConnection, close_client>;

using Answer = std::vector<std::string>;

// What a call was answered: its out-arguments as texts, or "error", the error's name and its
// message.
Answer answer_of(const handles::GVariantPtr& reply, handles::GErrorPtr& error) {
    if (reply == nullptr) {
        // The remote name is read out of the error's message, so it must be fetched before the
        // next line strips that prefix. An error raised locally has no remote name and gives an
        // empty text.
        const handles::GPtr<gchar> name(error ? g_dbus_error_get_remote_error(error.get()) : nullptr);
        if (error) g_dbus_error_strip_remote_error(error.get());
        return {"error", name ? name.get() : "", handles::message_of(error)};
    }
    Answer values;
    for (gsize i = 0; i < g_variant_n_children(reply.get()); ++i) {
        const handles::GVariantPtr child(g_variant_get_child_value(reply.get(), i));
        // Each out-argument must be a string; a reply of ("handled", "") becomes {"handled", ""}.
        values.emplace_back(g_variant_get_string(child.get(), nullptr));
    }
    return values;
}

// The in-arguments the test passes to each method.
GVariant* arguments_for(std::string_view method) {
    // The new variant is floating and the call it is passed to takes it over, so each call needs a
    // fresh one. A null result stands for a method without arguments.
    if (method == "Invoke") return g_variant_new("(sss)", "test.root", "refresh", "");
    if (method == "InvokeOperation") return g_variant_new("(yss)", 1, testing::kOperation, "\"refresh\"");
    return nullptr;
}

// Calls sent without waiting for their answers, which come in on the test's own main context.
class Unanswered {
public:
    Unanswered() = default;
    Unanswered(const Unanswered&) = delete;
    Unanswered& operator=(const Unanswered&) = delete;

    void send(GDBusConnection* client, const char* method) {
        ++sent_;
        // The callback gets this object as its data, so the object must outlive the answers. Each
        // call gives up after 30 seconds, and a timeout is recorded as an error answer too.
        g_dbus_connection_call(client, kId, kPath, kInterface, method, arguments_for(method), nullptr,
                               G_DBUS_CALL_FLAGS_NONE, 30000, nullptr, on_answer, this);
    }
    // Runs the context until every call sent is answered, or the time has passed.
    bool wait_for_all(std::chrono::milliseconds timeout) {
        const auto until = std::chrono::steady_clock::now() + timeout;
        while (answers_.size() < sent_ && std::chrono::steady_clock::now() < until) {
            // The iteration does not block, which lets the deadline be checked each time around.
            // The short sleep is taken only when nothing was ready. Callbacks run inside this call
            // on the test's thread, so answers_ needs no lock.
            if (!g_main_context_iteration(context_.get(), FALSE)) std::this_thread::sleep_for(1ms);
        }
        return answers_.size() == sent_;
    }
    const std::vector<Answer>& answers() const { return answers_; }

private:
    static void on_answer(GObject* source, GAsyncResult* result, gpointer data) {
        handles::GErrorPtr error;
        const handles::GVariantPtr reply(
            g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, handles::out(error)));
        static_cast<Unanswered*>(data)->answers_.push_back(answer_of(reply, error));
    }

    handles::GMainContextPtr context_{g_main_context_new()};
    // GIO delivers an asynchronous answer to the context that was the thread's default when the
    // call was made, so this must be in place before the first send. It is declared after context_
    // because it uses it, and is destroyed before it.
    const handles::ThreadDefaultContext on_this_thread_{context_.get()};
    std::size_t sent_ = 0;
    std::vector<Answer> answers_;
};

// Counts the wakes the service asks for and lets a waiting test see them.
struct Waker {
    std::mutex mutex;
    std::condition_variable woken;
    int count = 0;
    void wake() {
        {
            std::lock_guard lock(mutex);
            ++count;
        }
        woken.notify_all();
    }
    bool wait_for_more_than(int seen, std::chrono::milliseconds timeout) {
        std::unique_lock lock(mutex);
        // Comparing a running count with one seen earlier means a wake that came before the wait
        // is not lost. The result is false if the time passes first.
        return woken.wait_for(lock, timeout, [&] { return count > seen; });
    }
};

// The bus is shared by the tests of a suite, while each test has its own client, waker and widget
// tree. A test chooses whether to start the loop: without it, queued calls stay queued, which
// makes the waiting and full states repeatable.
class Bus : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        test_bus_.reset(g_test_dbus_new(G_TEST_DBUS_NONE));
        g_test_dbus_up(test_bus_.get());
    }
    static void TearDownTestSuite() {
        g_test_dbus_down(test_bus_.get());
        test_bus_.reset();
    }

    void SetUp() override {
        address_ = g_test_dbus_get_bus_address(test_bus_.get());
        client_ = connect();
        ASSERT_NE(client_, nullptr);
        // Installed before any service starts, so the wakes it asks for are counted from the
        // beginning.
        wake::install_loop_waker([this] { waker_.wake(); });
    }

    // Another process on the test bus.
    Client connect() const {
        handles::GErrorPtr error;
        Client client(g_dbus_connection_new_for_address_sync(
            address_.c_str(),
            static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                              G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
            nullptr, nullptr, handles::out(error)));
        EXPECT_NE(client, nullptr) << handles::message_of(error);
        return client;
    }
    void TearDown() override {
        // The loop thread uses the service and the tree, so it is joined before the service goes.
        // The waker is removed after the service, whose calls may still wake it, and before waker_
        // itself is destroyed.
        stop_loop();
        service_.reset();
        wake::remove_loop_waker();
        client_.reset();
    }

    Service& start_service() {
        service_ = std::make_unique<Service>(kId, address_);
        // Waiting here keeps a call made right after from racing with the service taking its name
        // on the bus.
        EXPECT_EQ(service_->bus().wait_until_settled(10s), BusOwner::State::Serving) << service_->bus().off_reason();
        return *service_;
    }

    // The window's loop in small: a round whenever the service asks, and every few milliseconds.
    void start_loop() {
        loop_ = std::thread([this] {
            loop_thread_ = std::this_thread::get_id();
            int seen = 0;
            while (!stop_.load()) {
                // The result is ignored because a timeout leads to a round as well, so held
                // answers go out even without a wake.
                waker_.wait_for_more_than(seen, 5ms);
                {
                    std::lock_guard lock(waker_.mutex);
                    // The count is read before the round starts. A wake during pump then makes it
                    // exceed seen, and the next wait returns at once.
                    seen = waker_.count;
                }
                service_->pump(root_);
            }
        });
    }
    void stop_loop() {
        stop_.store(true);
        // Joining also makes it sound to read root_ and loop_thread_ from the test's thread
        // afterwards. The joinable check allows a test to stop the loop itself and TearDown to do
        // so again.
        if (loop_.joinable()) loop_.join();
    }

    // A call as another process makes it (see answer_of).
    Answer call(const char* method, GVariant* arguments) {
        handles::GErrorPtr error;
        // This blocks the test's thread for up to 10 seconds, so the answer has to come from the
        // bus thread or the loop's thread.
        const handles::GVariantPtr reply(g_dbus_connection_call_sync(client_.get(), kId, kPath, kInterface, method,
                                                                     arguments, nullptr, G_DBUS_CALL_FLAGS_NONE,
                                                                     10000, nullptr, handles::out(error)));
        return answer_of(reply, error);
    }
    int wakes_so_far() {
        std::lock_guard lock(waker_.mutex);
        return waker_.count;
    }
    std::vector<std::string> invoke(const std::string& id, const std::string& action, const std::string& arguments) {
        return call("Invoke", g_variant_new("(sss)", id.c_str(), action.c_str(), arguments.c_str()));
    }
    std::vector<std::string> invoke_operation(guchar kind, const std::string& operation, const std::string& payload) {
        return call("InvokeOperation", g_variant_new("(yss)", kind, operation.c_str(), payload.c_str()));
    }
    // An error answer starts with the text "error", which is not JSON, so a failed listing throws
    // here and fails the test.
    nlohmann::json list() { return nlohmann::json::parse(call("ListResources", nullptr).at(0)); }

    static inline handles::GObjectPtr<GTestDBus> test_bus_;
    std::string address_;
    Client client_;
    Waker waker_;
    TestRoot root_;
    std::unique_ptr<Service> service_;
    std::thread loop_;
    std::thread::id loop_thread_;
    std::atomic<bool> stop_{false};
};

TEST_F(Bus, CallsAreCarriedOutOnTheLoopsThreadAndAnsweredAfterTheChange) {
    start_service();
    start_loop();
    // The title carries the number of saves, so listing it before and after the press shows
    // whether the answer waited for the change.
    EXPECT_EQ(list().at(1).at("title"), "Save (0)");
    EXPECT_EQ(invoke("vask.control:test.save", "invoke", ""), (std::vector<std::string>{"handled", ""}));
    EXPECT_EQ(list().at(1).at("title"), "Save (1)") << "the answer came after the press was applied";
    EXPECT_EQ(invoke("vask.control:test.quality.select", "select", R"({"index":2})"),
              (std::vector<std::string>{"handled", ""}));
    EXPECT_EQ(invoke_operation(1, "test.operation", "\"refresh\""), (std::vector<std::string>{"handled", ""}));
    EXPECT_EQ(invoke("test.root", "nothing", ""), (std::vector<std::string>{"failed", "no such action"}));
    stop_loop();
    // The tree is inspected only after the loop has stopped, since that thread was the one
    // changing it.
    EXPECT_EQ(root_.saves, 1);
    // This is the index sent in the select call's arguments, so it shows that they reached the
    // control.
    EXPECT_EQ(root_.segment.get(), 2u);
    ASSERT_FALSE(root_.threads.empty());
    for (const std::thread::id id : root_.threads) EXPECT_EQ(id, loop_thread_) << "only the loop's thread touches the tree";
}

TEST_F(Bus, OversizedAndDeepTextsAreRefusedOnTheBusThreadWithoutTheLoop) {
    start_service();  // and no loop: nothing would ever carry a call out
    // Twice 512 * 1024 is 1048576 bytes, far above the limit of 65536. The text is also nested too
    // deeply, but size is checked first and decides the message.
    const std::string deep_megabyte = std::string(512 * 1024, '[') + std::string(512 * 1024, ']');
    EXPECT_EQ(invoke_operation(1, "test.operation", deep_megabyte),
              (std::vector<std::string>{"failed", "the payload is too long: 1048576 bytes, at most 65536 are accepted"}));
    // These 66 bytes pass the size check, and the 33rd opening bracket goes past the limit of 32.
    EXPECT_EQ(invoke("test.root", "refresh", std::string(33, '[') + std::string(33, ']')),
              (std::vector<std::string>{
                  "failed", "the arguments text is nested too deeply: more than 32 levels of arrays and objects"}));
    // No thread was recorded, so neither refusal reached the tree.
    EXPECT_TRUE(root_.threads.empty());
}

TEST_F(Bus, ASecondOwnerOfTheNameRunsWithoutTheServiceAndTheFirstGoesOn) {
    start_service();
    start_loop();
    Service second(kId, address_);
    // Losing the name settles the second service as Off instead of leaving it waiting or throwing.
    EXPECT_EQ(second.bus().wait_until_settled(10s), BusOwner::State::Off);
    EXPECT_EQ(second.bus().off_reason(),
              "the name org.example.Probe is already owned on the session bus (is another copy running?)");
    // Only the first service is pumped here, so this answer shows that it kept the name.
    EXPECT_EQ(list().at(0).at("id"), "test.root");
}

// The number is the queue's capacity, which the test below fills exactly before it makes one more
// call of each kind.
const std::string kBusy = "the window cannot take the call now: 256 calls are already waiting";
const std::string kClosedBefore = "the window closed before the call was carried out";
const std::string kClosingError = std::string(kInterface) + ".Error.Closing";

TEST_F(Bus, WithTheQueueFullEachMethodIsRefusedAtOnceInItsOwnShape) {
    start_service();  // and no loop: the calls stay waiting
    // The test bus lets one connection wait for at most 128 answers, so four callers fill it.
    constexpr std::size_t kCallers = 4;
    std::vector<Client> callers;
    // The 256 calls are spread over four connections, 64 each, which stays below the bus limit of
    // 128.
    for (std::size_t i = 0; i < kCallers; ++i) callers.push_back(connect());
    const int seen = wakes_so_far();
    Unanswered waiting;
    for (std::size_t i = 0; i < RequestQueue::kMaxWaiting; ++i) {
        waiting.send(callers[i % kCallers].get(), "ListResources");
    }
    // The queue wakes once for each accepted call. More than seen + 255 therefore means at least
    // 256 new wakes, and the queue is full before the next calls are made.
    ASSERT_TRUE(waker_.wait_for_more_than(seen + static_cast<int>(RequestQueue::kMaxWaiting) - 1, 10s))
        << "every call reached the queue";
    // A listing's answer is a single text with no status beside it, so its refusal has to be a bus
    // error. The two invoking methods have a status and report "failed" in their normal reply.
    EXPECT_EQ(call("ListResources", nullptr), (Answer{"error", "org.freedesktop.DBus.Error.LimitsExceeded", kBusy}));
    EXPECT_EQ(call("Invoke", arguments_for("Invoke")), (Answer{"failed", kBusy}));
    EXPECT_EQ(call("InvokeOperation", arguments_for("InvokeOperation")), (Answer{"failed", kBusy}));
    // Destroying the service closes the queue, and the calls still in it are answered as their
    // responders go.
    service_.reset();
    ASSERT_TRUE(waiting.wait_for_all(10s)) << waiting.answers().size() << " answered";
    for (const Answer& answer : waiting.answers()) {
        ASSERT_EQ(answer, (Answer{"error", kClosingError, kClosedBefore}));
    }
}

TEST_F(Bus, AListingThatBreaksIsAnsweredWithAnErrorAndTheWindowGoesOn) {
    root_.throw_on_listing = true;
    start_service();
    start_loop();
    // The pump catches the exception and adds its text after the fixed prefix, and the listing's
    // shape turns that into a bus error.
    EXPECT_EQ(call("ListResources", nullptr),
              (Answer{"error", "org.freedesktop.DBus.Error.Failed",
                      "the call could not be carried out: the listing broke"}));
    // A raw operation is routed without building the resource tree, so the listing failure does
    // not affect it. Its success shows that the loop survived the exception.
    EXPECT_EQ(invoke_operation(1, "test.operation", "\"refresh\""), (Answer{"handled", ""}));
}

// A call that waits when the window closes, or one that comes while it closes: the service has
// stopped taking calls but is still on the bus.
struct ClosingCase {
    const char* name;
    const char* method;
    // True puts the call in the queue before the service is destroyed; false sends it once the
    // queue is closed while the owner still serves.
    bool waiting;
    Answer expected;
};

// GoogleTest finds this by argument lookup and uses it in place of its default printing of the
// row.
void PrintTo(const ClosingCase& row, std::ostream* out) { *out << row.name; }

class Closing : public Bus, public ::testing::WithParamInterface<ClosingCase> {};

TEST_P(Closing, AnswersTheCallAtOnceInItsMethodsShape) {
    const ClosingCase& row = GetParam();
    if (row.waiting) {
        start_service();
        const int seen = wakes_so_far();
        Unanswered pending;
        pending.send(client_.get(), row.method);
        // One call gives one wake, so any count above seen means that it is in the queue.
        // Destroying the service earlier could meet the call still on its way.
        ASSERT_TRUE(waker_.wait_for_more_than(seen, 10s)) << "the call reached the queue and woke the loop";
        service_.reset();
        ASSERT_TRUE(pending.wait_for_all(10s));
        EXPECT_EQ(pending.answers().at(0), row.expected);
    } else {
        // The queue and owner are built directly, because a Service closes its queue only in its
        // destructor and leaves no moment for a call in between. The queue is declared first, so
        // it outlives the owner that was given it.
        RequestQueue queue([] {});
        BusOwner owner(kId, address_, queue);
        ASSERT_EQ(owner.wait_until_settled(10s), BusOwner::State::Serving) << owner.off_reason();
        (void)queue.close();
        EXPECT_EQ(call(row.method, arguments_for(row.method)), row.expected);
    }
    // Whichever way the call came, it was answered without any operation reaching the tree.
    EXPECT_TRUE(root_.operations.empty());
}

// The message tells the two situations apart: a waiting call learns that the window closed before
// it was carried out, an arriving one that the window is closing. The method decides only the
// shape.
INSTANTIATE_TEST_SUITE_P(
    Calls, Closing,
    ::testing::Values(
        ClosingCase{"WaitingList", "ListResources", true, {"error", kClosingError, kClosedBefore}},
        ClosingCase{"WaitingInvoke", "Invoke", true, {"failed", kClosedBefore}},
        ClosingCase{"WaitingOperation", "InvokeOperation", true, {"failed", kClosedBefore}},
        ClosingCase{"ArrivingList", "ListResources", false, {"error", kClosingError, "the window is closing"}},
        ClosingCase{"ArrivingInvoke", "Invoke", false, {"failed", "the window is closing"}},
        ClosingCase{"ArrivingOperation", "InvokeOperation", false, {"failed", "the window is closing"}}),
    pagewell::testing::CaseName{});

struct NoServiceCase {
    const char* name;
    // An empty value stands for a session without a bus, which differs from an address that is
    // present but unusable.
    std::optional<std::string> address;
    const char* id;
    // Only the start is compared, because the connection failures go on with a system message that
    // can vary.
    std::string reason_start;
};

// Shows a row by its name in test listings.
void PrintTo(const NoServiceCase& row, std::ostream* out) { *out << row.name; }

class NoService : public ::testing::TestWithParam<NoServiceCase> {};

TEST_P(NoService, TheWindowRunsWithoutItAndSaysWhy) {
    Service service(GetParam().id, GetParam().address);
    EXPECT_EQ(service.bus().wait_until_settled(10s), BusOwner::State::Off);
    // Searching backwards from position 0 can match only at the start, so a result of 0 means that
    // the reason begins with the expected text.
    EXPECT_EQ(service.bus().off_reason().rfind(GetParam().reason_start, 0), 0u) << service.bus().off_reason();
    TestRoot root;
    // With no bus there are no calls to carry out, so a round reports no change and the window can
    // go on pumping as usual.
    EXPECT_FALSE(service.pump(root));
}

// The last row has neither a usable id nor an address, and its reason names the id, so the id is
// judged before the missing bus.
INSTANTIATE_TEST_SUITE_P(
    Cases, NoService,
    ::testing::Values(NoServiceCase{"no_bus", std::nullopt, kId, "no session bus"},
                      NoServiceCase{"unreachable_bus", "unix:path=/nonexistent/pagewell-bus", kId,
                                    "the session bus cannot be reached: "},
                      NoServiceCase{"garbled_address", "not an address", kId, "the session bus cannot be reached: "},
                      NoServiceCase{"id_that_names_no_service", std::nullopt, "Pagewell",
                                    "the application id Pagewell cannot name a service"}),
    pagewell::testing::CaseName{});

struct NamesCase {
    const char* name;
    const char* id;
    // Empty when no names can be derived from the id.
    std::optional<std::pair<std::string, std::string>> path_and_interface;
};

// Shows a row by its id in failure messages.
void PrintTo(const NamesCase& row, std::ostream* out) { *out << row.id; }

class Names : public ::testing::TestWithParam<NamesCase> {};

TEST_P(Names, FollowFromTheApplicationId) {
    const std::optional<BusNames> names = bus_names_for(GetParam().id);
    // This has to be fatal: past it, names and the expected pair are either both present or both
    // empty, so the dereferences below are valid.
    ASSERT_EQ(names.has_value(), GetParam().path_and_interface.has_value());
    if (!names) return;
    EXPECT_EQ(names->bus_name, GetParam().id);
    EXPECT_EQ(names->object_path, GetParam().path_and_interface->first);
    EXPECT_EQ(names->interface_name, GetParam().path_and_interface->second);
}

// The path turns dots into slashes and a dash into an underscore, since object paths do not allow
// dashes: org.example.my-app gives /org/example/my_app. The interface replaces the last part with
// Actions. The rejected ids have a single part, a leading colon as in unique connection names, a
// part that starts with a digit, or no text at all.
INSTANTIATE_TEST_SUITE_P(
    Ids, Names,
    ::testing::Values(NamesCase{"ReversedDomain", "org.pagewell.Pagewell",
                                std::pair{"/org/pagewell/Pagewell", "org.pagewell.Actions"}},
                      NamesCase{"DashInTheLastPart", "org.example.my-app",
                                std::pair{"/org/example/my_app", "org.example.Actions"}},
                      NamesCase{"OnePart", "Pagewell", std::nullopt},
                      NamesCase{"UniqueConnectionName", ":1.42", std::nullopt},
                      NamesCase{"PartStartingWithADigit", "org.3d.App", std::nullopt},
                      NamesCase{"Empty", "", std::nullopt}),
    pagewell::testing::CaseName{});

}  // namespace
}  // namespace vask_ui::actions_bus
