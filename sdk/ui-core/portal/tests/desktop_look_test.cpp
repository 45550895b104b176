#include <gtest/gtest.h>

#include <gio/gio.h>
#include <signal.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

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
        ASSERT_TRUE(bus_.started());
        std::atomic<bool> ready{false};
        server_ = std::thread([this, &ready] { serve(ready); });
        while (!ready.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }

    void TearDown() override {
        stop_.store(true);
        g_main_context_wakeup(context_);
        server_.join();
    }

    void serve(std::atomic<bool>& ready) {
        context_ = g_main_context_new();
        g_main_context_push_thread_default(context_);
        service_ = bus_.connect_service(true);
        GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(kIntrospection, nullptr);
        static const GDBusInterfaceVTable vtable = {&FakeSettingsPortal::on_call, nullptr, nullptr, {}};
        const guint object = g_dbus_connection_register_object(service_, "/org/freedesktop/portal/desktop",
                                                               node->interfaces[0], &vtable, this, nullptr, nullptr);
        ready.store(true);
        while (!stop_.load()) g_main_context_iteration(context_, TRUE);
        g_dbus_connection_unregister_object(service_, object);
        g_dbus_connection_close_sync(service_, nullptr, nullptr);
        g_object_unref(service_);
        g_dbus_node_info_unref(node);
        while (g_main_context_iteration(context_, FALSE)) {
        }
        g_main_context_pop_thread_default(context_);
    }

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
        if (value == nullptr) {
            g_dbus_method_invocation_return_dbus_error(invocation, "org.freedesktop.portal.Error.NotFound", "none");
            return;
        }
        g_dbus_method_invocation_return_value(invocation, g_variant_new("(v)", g_variant_new_variant(value)));
    }

    void announce_light() {
        GSource* source = g_idle_source_new();
        g_source_set_callback(
            source,
            [](gpointer self) -> gboolean {
                auto* me = static_cast<FakeSettingsPortal*>(self);
                g_dbus_connection_emit_signal(me->service_, nullptr, "/org/freedesktop/portal/desktop",
                                              "org.freedesktop.portal.Settings", "SettingChanged",
                                              g_variant_new("(ssv)", "org.freedesktop.appearance", "color-scheme",
                                                            g_variant_new_uint32(2)),
                                              nullptr);
                return G_SOURCE_REMOVE;
            },
            this, nullptr);
        g_source_attach(source, context_);
        g_source_unref(source);
    }

    testing::PrivateBus bus_;
    std::thread server_;
    std::atomic<bool> stop_{false};
    GMainContext* context_ = nullptr;
    GDBusConnection* service_ = nullptr;
};

TEST_F(FakeSettingsPortal, ReadsTheLookAtStartAndFollowsAChange) {
    std::mutex mutex;
    std::vector<DesktopLook> seen;
    DesktopLookWatcher watcher([&](const DesktopLook& look) {
        std::lock_guard lock(mutex);
        seen.push_back(look);
    });
    const std::optional<DesktopLook> start = watcher.wait_for_start(std::chrono::seconds(10));
    ASSERT_TRUE(start.has_value());
    EXPECT_EQ(*start, (DesktopLook{true, 1.25, std::nullopt}));

    announce_light();
    for (int i = 0; i < 5000; ++i) {
        {
            std::lock_guard lock(mutex);
            if (seen.size() >= 2) break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    std::lock_guard lock(mutex);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[1], (DesktopLook{false, 1.25, std::nullopt})) << "the change keeps the text scale read at start";
}

TEST(DesktopLookWatcher, WithoutASessionBusTheLookIsEmptyAtOnce) {
    const testing::NoSessionBus no_bus;
    {
        DesktopLookWatcher watcher(nullptr);
        const std::optional<DesktopLook> start = watcher.wait_for_start(std::chrono::seconds(5));
        ASSERT_TRUE(start.has_value());
        EXPECT_EQ(*start, DesktopLook{});
    }
}

}  // namespace
}  // namespace vask_ui::portal
