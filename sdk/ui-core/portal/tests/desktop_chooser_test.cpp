/*
 * Checks what PickRequest asks of the desktop's file chooser portal and how it reads the answers,
 * against a fake portal on a private session bus. serve() stores the answer and starts the service
 * thread; a request from the test reaches on_call there, which records it, replies with a request
 * path and emits the Response signal on that path. The test thread polls the receiver with
 * wait_for, then reads the record through seen(). The mutex guards the record, while answer_ has
 * no lock and must not change while a service runs.
 */
#include <gtest/gtest.h>

#include <gio/gio.h>
#include <signal.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "pick_answer.hpp"
#include "portal_service.hpp"
#include "private_bus.hpp"
#include "vask_ui/portal/pick.hpp"

namespace vask_ui::portal {
namespace {

using testing::wait_for;

// GIO checks an incoming call against these signatures and refuses a mismatch before on_call runs,
// so on_call can unpack two strings and a dictionary without a check of its own.
constexpr const char* kIntrospection = R"(<node>
  <interface name="org.freedesktop.portal.FileChooser">
    <method name="OpenFile"><arg type="s" direction="in"/><arg type="s" direction="in"/>
      <arg type="a{sv}" direction="in"/><arg type="o" direction="out"/></method>
    <method name="SaveFile"><arg type="s" direction="in"/><arg type="s" direction="in"/>
      <arg type="a{sv}" direction="in"/><arg type="o" direction="out"/></method>
  </interface></node>)";

// How the fake portal answers a request.
struct Answer {
    bool own_name = true;        // false: nobody serves the portal
    bool error_reply = false;    // the call itself fails
    guint32 code = 0;            // Response code
    std::vector<std::string> uris;
};

// What the fake portal was asked.
struct Seen {
    std::string method;
    std::string title;
    std::string options;  // the options dictionary printed as GVariant text
    bool token_matched_path = false;
};

// A private session bus and a portal on it, served from a thread of the test.
class FakePortal : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(bus_.started()); }

    void TearDown() override {
        // Joins the service thread while mutex_ and seen_ still exist: both are declared after
        // service_, so the destructor would take them first while a call could still be using
        // them.
        service_.reset();
        restore_desktop_chooser();
    }

    void serve(Answer answer) {
        answer_ = std::move(answer);
        service_.emplace(bus_, kIntrospection, &FakePortal::on_call, this, answer_.own_name);
    }

    static void on_call(GDBusConnection* bus, const gchar* sender, const gchar*, const gchar*, const gchar* method,
                        GVariant* parameters, GDBusMethodInvocation* invocation, gpointer data) {
        auto* self = static_cast<FakePortal*>(data);
        const gchar* parent = nullptr;
        const gchar* title = nullptr;
        GVariant* options = nullptr;
        // The strings are borrowed from parameters; the dictionary is a new reference, given back
        // below once token, which points into it, is no longer needed.
        g_variant_get(parameters, "(&s&s@a{sv})", &parent, &title, &options);
        const gchar* token = "";
        g_variant_lookup(options, "handle_token", "&s", &token);
        // Builds the request path from the caller's unique name and token: sender ":1.42" loses
        // its colon and becomes "1_42", so with token "t1" the path ends in "/request/1_42/t1".
        std::string unique = sender + 1;
        for (char& c : unique) c = c == '.' ? '_' : c;
        const std::string path = "/org/freedesktop/portal/desktop/request/" + unique + "/" + token;
        {
            std::lock_guard lock(self->mutex_);
            self->seen_.method = method;
            self->seen_.title = title;
            gchar* printed = g_variant_print(options, FALSE);
            self->seen_.options = printed;
            g_free(printed);
            // Notes that the request carried a handle_token that is not empty; without one, token
            // keeps its initial empty string.
            self->seen_.token_matched_path = token[0] != '\0';
        }
        g_variant_unref(options);
        if (self->answer_.error_reply) {
            g_dbus_method_invocation_return_dbus_error(invocation, "org.freedesktop.portal.Error.Failed", "refused");
            return;
        }
        // The reply goes out ahead of the signal on the same connection, so the caller has the
        // request path before the Response on it arrives.
        g_dbus_method_invocation_return_value(invocation, g_variant_new("(o)", path.c_str()));
        GVariantBuilder results;
        g_variant_builder_init(&results, G_VARIANT_TYPE_VARDICT);
        // With no URIs the key is left out altogether, which is how code 0 without a file is
        // produced.
        if (!self->answer_.uris.empty()) {
            std::vector<const char*> uris;
            for (const std::string& u : self->answer_.uris) uris.push_back(u.c_str());
            g_variant_builder_add(&results, "{sv}", "uris",
                                  g_variant_new_strv(uris.data(), static_cast<gssize>(uris.size())));
        }
        g_dbus_connection_emit_signal(bus, sender, path.c_str(), "org.freedesktop.portal.Request", "Response",
                                      g_variant_new("(u@a{sv})", self->answer_.code, g_variant_builder_end(&results)),
                                      nullptr);
    }

    Seen seen() {
        std::lock_guard lock(mutex_);
        return seen_;
    }

    testing::PrivateBus bus_;
    Answer answer_;
    std::optional<testing::PortalService> service_;
    std::mutex mutex_;
    Seen seen_;
};

TEST_F(FakePortal, OpenSendsTitleLabelAndFiltersAndYieldsThePickedPath) {
    serve(Answer{true, false, 0, {"file:///tmp/Scanned%20page.pdf"}});
    auto rx = PickRequest::open("Choose a document", "Open")
                  .thread_name("pagewell-document-picker")
                  .filter(FileFilter("Documents").mimetype("application/pdf").mimetype("image/png"))
                  .all_files()
                  .send();
    EXPECT_EQ(wait_for(rx), PickResult(Picked{"/tmp/Scanned page.pdf"}));
    const Seen s = seen();
    EXPECT_EQ(s.method, "OpenFile");
    EXPECT_EQ(s.title, "Choose a document");
    EXPECT_TRUE(s.token_matched_path);
    EXPECT_NE(s.options.find("'accept_label': <'Open'>"), std::string::npos) << s.options;
    EXPECT_NE(s.options.find("'multiple': <false>"), std::string::npos) << s.options;
    // GVariant text names the number type just on the first element of an array, hence uint32 1
    // and then a plain 1. MIME types go out as kind 1, and all_files() adds a last filter with the
    // pattern '*' as kind 0.
    EXPECT_NE(s.options.find("'filters': <[('Documents', [(uint32 1, 'application/pdf'), (1, 'image/png')]), "
                             "('All files', [(0, '*')])]>"),
              std::string::npos)
        << s.options;
    EXPECT_EQ(s.options.find("current_name"), std::string::npos);
}

TEST_F(FakePortal, SaveSendsTheSuggestedName) {
    serve(Answer{true, false, 0, {"file:///home/someone/Scan.pdf"}});
    auto rx = PickRequest::save("Save the scan", "Save", "Scan.pdf").send();
    EXPECT_EQ(wait_for(rx), PickResult(Picked{"/home/someone/Scan.pdf"}));
    const Seen s = seen();
    EXPECT_EQ(s.method, "SaveFile");
    EXPECT_NE(s.options.find("'current_name': <'Scan.pdf'>"), std::string::npos) << s.options;
    EXPECT_EQ(s.options.find("filters"), std::string::npos) << "no filters were asked for";
}

// What the person meets: a file, nothing at all (they chose not to choose), or a failure.
enum class Outcome { Picked, Cancelled, Failed };

TEST_F(FakePortal, EachAnswerIsPickedCancelledOrFailed) {
    struct Case {
        const char* what;
        Answer answer;
        Outcome outcome;
        bool no_chooser;  // the person is told what to install
    };
    // Each row gives own_name, error_reply, code and uris in that order. Codes 1 and 2 both count
    // as cancelled, while 3 is a failure; code 0 still fails when no URI came or when it is not a
    // local file.
    const std::vector<Case> cases = {
        {"a file was chosen", Answer{true, false, 0, {"file:///tmp/a.pdf"}}, Outcome::Picked, false},
        {"the person pressed Cancel", Answer{true, false, 1, {}}, Outcome::Cancelled, false},
        {"the person closed the chooser (Escape, close button)", Answer{true, false, 2, {}}, Outcome::Cancelled,
         false},
        {"the call is refused", Answer{true, true, 0, {}}, Outcome::Failed, false},
        {"a code the chooser does not define", Answer{true, false, 3, {}}, Outcome::Failed, false},
        {"picked without a file", Answer{true, false, 0, {}}, Outcome::Failed, false},
        {"a file elsewhere than this computer", Answer{true, false, 0, {"https://example.invalid/a.pdf"}},
         Outcome::Failed, false},
        {"no portal on the bus", Answer{false, false, 0, {}}, Outcome::Failed, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        serve(c.answer);
        std::mutex told_mutex;
        std::vector<std::string> told;
        // The reporter may be called on another thread, so told has a lock of its own. The count
        // below relies on the report coming before the answer.
        install_problem_reporter([&](const std::string& words) {
            std::lock_guard lock(told_mutex);
            told.push_back(words);
        });
        auto rx = PickRequest::open("Choose", "Open").send();
        const PickResult result = wait_for(rx);
        // Taken out before told and its mutex go out of scope, since the reporter holds references
        // to both.
        install_problem_reporter(nullptr);
        {
            std::lock_guard lock(told_mutex);
            EXPECT_EQ(told.size(), c.no_chooser ? 1u : 0u);
            if (c.no_chooser && !told.empty()) {
                EXPECT_NE(told[0].find("xdg-desktop-portal-gtk"), std::string::npos) << told[0];
                EXPECT_EQ(std::get<Failed>(result).message, told[0]);
            }
        }
        switch (c.outcome) {
            case Outcome::Picked:
                EXPECT_EQ(result, PickResult(Picked{"/tmp/a.pdf"}));
                break;
            case Outcome::Cancelled:
                EXPECT_TRUE(std::holds_alternative<Cancelled>(result));
                break;
            case Outcome::Failed: {
                const auto* failed = std::get_if<Failed>(&result);
                ASSERT_NE(failed, nullptr);
                EXPECT_FALSE(failed->message.empty());
                // These are wait_for's own words for no answer and a lost sender, so the failure
                // has to come from the chooser.
                EXPECT_NE(failed->message, "timed out");
                EXPECT_NE(failed->message, "vanished");
                break;
            }
        }
        // Stops the old service thread before the next round rewrites answer_, which that thread
        // reads without a lock.
        service_.reset();
    }
}

TEST(DesktopChooser, NoSessionBusIsAFailure) {
    const testing::NoSessionBus no_bus;
    restore_desktop_chooser();
    auto rx = PickRequest::open("Choose", "Open").send();
    // Stands if nothing arrives: a dropped sender is not told apart here, so the loop runs on and
    // the last check fails.
    PickResult result = Failed{"timed out"};
    for (int i = 0; i < 10000; ++i) {
        auto r = rx.try_receive();
        if (auto* v = std::get_if<PickResult>(&r)) {
            result = *v;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    const auto* failed = std::get_if<Failed>(&result);
    ASSERT_NE(failed, nullptr);
    EXPECT_NE(failed->message, "timed out");
}

}  // namespace
}  // namespace vask_ui::portal
