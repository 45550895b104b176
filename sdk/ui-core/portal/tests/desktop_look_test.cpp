/*
 * Checks how desktop settings become a DesktopLook, first by calling apply_setting on a table of
 * values, then through a DesktopLookWatcher that talks to a fake settings portal on a private bus.
 * The fixture's service thread answers reads in on_call, and announce_light() hands that thread
 * the job of emitting a change. The watcher reports looks through a callback while the test thread
 * polls under a mutex. The last test gives the watcher no bus at all.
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

#include "portal_service.hpp"
#include "private_bus.hpp"
#include "vask_ui/portal/desktop_look.hpp"

namespace vask_ui::portal {
namespace {

struct SettingCase {
    const char* name_space;
    const char* key;
    double value;
    bool taken;
    DesktopLook after;  // starting from a look that is dark, text 1.25, scale 2
};

TEST(DesktopLookSettings, EachSettingChangesItsOwnPartWithinItsRange) {
    const DesktopLook start{true, 1.25, 2.0};
    // From the dark start, color-scheme 2 gives false, 1 gives true and 0 no preference;
    // scaling-factor 0 likewise empties the scale. A text factor of 9.0, a scale of 1.5 and a
    // color-scheme under the wrong namespace are refused and must leave the look as it was.
    const SettingCase cases[] = {
        {"org.freedesktop.appearance", "color-scheme", 2, true, {false, 1.25, 2.0}},
        {"org.freedesktop.appearance", "color-scheme", 1, true, {true, 1.25, 2.0}},
        {"org.freedesktop.appearance", "color-scheme", 0, true, {std::nullopt, 1.25, 2.0}},
        {"org.gnome.desktop.interface", "text-scaling-factor", 1.5, true, {true, 1.5, 2.0}},
        {"org.gnome.desktop.interface", "text-scaling-factor", 9.0, false, start},
        {"org.gnome.desktop.interface", "scaling-factor", 0, true, {true, 1.25, std::nullopt}},
        {"org.gnome.desktop.interface", "scaling-factor", 1.5, false, start},
        {"org.gnome.desktop.interface", "color-scheme", 1, false, start},  // not the portal's own key
        {"org.freedesktop.appearance", "accent-color", 1, false, start},
    };
    for (const SettingCase& c : cases) {
        DesktopLook look = start;
        EXPECT_EQ(apply_setting(look, c.name_space, c.key, c.value), c.taken) << c.key << " " << c.value;
        EXPECT_EQ(look, c.after) << c.key << " " << c.value;
    }
}

constexpr const char* kIntrospection = R"(<node>
  <interface name="org.freedesktop.portal.Settings">
    <method name="Read"><arg type="s" direction="in"/><arg type="s" direction="in"/>
      <arg type="v" direction="out"/></method>
    <signal name="SettingChanged"><arg type="s"/><arg type="s"/><arg type="v"/></signal>
  </interface></node>)";

// A private session bus with a settings portal that prefers dark and text at 1.25, served
// from a thread of the test; it can announce a change.
class FakeSettingsPortal : public ::testing::Test {
protected:
    void SetUp() override {
        // The bus has to be up first: the service connects to it in its constructor, which waits
        // until the connection attempt is over.
        ASSERT_TRUE(bus_.started());
        service_.emplace(bus_, kIntrospection, &FakeSettingsPortal::on_call, this, true);
    }

    void TearDown() override { service_.reset(); }

    // Answers as an older portal does, with the value wrapped in a second variant.
    static void on_call(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*,
                        GVariant* parameters, GDBusMethodInvocation* invocation, gpointer) {
        const gchar* name_space = nullptr;
        const gchar* key = nullptr;
        g_variant_get(parameters, "(&s&s)", &name_space, &key);
        const std::string which = std::string(name_space) + "/" + key;
        GVariant* value = nullptr;
        if (which == "org.freedesktop.appearance/color-scheme") value = g_variant_new_uint32(1);
        if (which == "org.gnome.desktop.interface/text-scaling-factor") value = g_variant_new_double(1.25);
        // Other keys get NotFound, among them scaling-factor, so the look read at start has no
        // scale.
        if (value == nullptr) {
            g_dbus_method_invocation_return_dbus_error(invocation, "org.freedesktop.portal.Error.NotFound", "none");
            return;
        }
        g_dbus_method_invocation_return_value(invocation, g_variant_new("(v)", g_variant_new_variant(value)));
    }

    void announce_light() {
        // Runs the emission on the service's thread, whose loop serves this context, instead of on
        // the test's thread.
        GSource* source = g_idle_source_new();
        g_source_set_callback(
            source,
            [](gpointer self) -> gboolean {
                auto* me = static_cast<FakeSettingsPortal*>(self);
                // Broadcast, with no destination name. The value is wrapped once here, as <uint32
                // 2>, unlike the doubly wrapped replies to Read.
                g_dbus_connection_emit_signal(me->service_->connection(), nullptr, "/org/freedesktop/portal/desktop",
                                              "org.freedesktop.portal.Settings", "SettingChanged",
                                              g_variant_new("(ssv)", "org.freedesktop.appearance", "color-scheme",
                                                            g_variant_new_uint32(2)),
                                              nullptr);
                return G_SOURCE_REMOVE;
            },
            this, nullptr);
        g_source_attach(source, service_->context());
        g_source_unref(source);
    }

    testing::PrivateBus bus_;
    std::optional<testing::PortalService> service_;
};

TEST_F(FakeSettingsPortal, ReadsTheLookAtStartAndFollowsAChange) {
    std::mutex mutex;
    std::vector<DesktopLook> seen;
    // Declared after mutex and seen, so it is destroyed first, while what its callback refers to
    // still exists.
    DesktopLookWatcher watcher([&](const DesktopLook& look) {
        std::lock_guard lock(mutex);
        seen.push_back(look);
    });
    const std::optional<DesktopLook> start = watcher.wait_for_start(std::chrono::seconds(10));
    ASSERT_TRUE(start.has_value());
    EXPECT_EQ(*start, (DesktopLook{true, 1.25, std::nullopt}));

    announce_light();
    // Polls for at least five seconds or until the second look comes, leaving the lock before each
    // sleep so that the callback can get in.
    for (int i = 0; i < 5000; ++i) {
        {
            std::lock_guard lock(mutex);
            if (seen.size() >= 2) break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    std::lock_guard lock(mutex);
    // One look for the start and one for the change; a fatal check, since seen[1] is read next.
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[1], (DesktopLook{false, 1.25, std::nullopt})) << "the change keeps the text scale read at start";
}

TEST(DesktopLookWatcher, WithoutASessionBusTheLookIsEmptyAtOnce) {
    const testing::NoSessionBus no_bus;
    {
        // The inner block ends the watcher before no_bus puts the old address back. No callback is
        // given, and the look must be present and equal to a default one.
        DesktopLookWatcher watcher(nullptr);
        const std::optional<DesktopLook> start = watcher.wait_for_start(std::chrono::seconds(5));
        ASSERT_TRUE(start.has_value());
        EXPECT_EQ(*start, DesktopLook{});
    }
}

}  // namespace
}  // namespace vask_ui::portal
