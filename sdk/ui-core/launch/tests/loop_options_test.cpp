#include <gtest/gtest.h>

#include "vask_ui/launch/launch_spec.hpp"
#include "vask_ui/launch/persist.hpp"

namespace vask_ui::launch {
namespace {

struct OptionsCase {
    std::vector<std::string> args;
    std::optional<std::string> scene;
    std::optional<std::uint64_t> frames;
};

TEST(LoopOptions, ReadsSceneAndFrames) {
    const std::vector<OptionsCase> cases = {
        {{}, std::nullopt, std::nullopt},
        {{"--scene", "print-narrow"}, "print-narrow", std::nullopt},
        {{"--scene", "active ", "--frames", "3"}, "active ", 3},
        {{"--scene"}, std::nullopt, std::nullopt},
        {{"--frames", "3x"}, std::nullopt, std::nullopt},
        {{"--frames", "-1"}, std::nullopt, std::nullopt},
        {{"stray", "--scene", ""}, "", std::nullopt},
    };
    for (const OptionsCase& c : cases) {
        LoopOptions o = parse_loop_options(c.args);
        EXPECT_EQ(o.scene, c.scene);
        EXPECT_EQ(o.frames, c.frames);
    }
}

TEST(LoopOptions, ReadsTheColourSchemeAndAWindowSize) {
    struct Case { std::vector<std::string> args; std::optional<bool> dark; std::optional<double> width; };
    const std::vector<Case> cases = {
        {{"--color-scheme", "dark"}, true, std::nullopt},
        {{"--color-scheme", "light", "--window-size", "520x820"}, false, 520.0},
        {{"--color-scheme", "blue", "--window-size", "520"}, std::nullopt, std::nullopt},
        {{"--window-size", "x820"}, std::nullopt, std::nullopt},
        {{"--window-size", "0x820"}, std::nullopt, std::nullopt},
        {{"--window-size", "520x820x"}, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        const LoopOptions o = parse_loop_options(c.args);
        EXPECT_EQ(o.dark, c.dark) << c.args.back();
        EXPECT_EQ(o.window_size ? std::optional<double>(double(o.window_size->width)) : std::nullopt, c.width) << c.args.back();
    }
}

TEST(Persist, RefusesIdsThatWouldLeaveTheStateFolder) {
    EXPECT_FALSE(persist::open("../escape").has_value());
    EXPECT_FALSE(persist::open("a/b").has_value());
    EXPECT_FALSE(persist::open("").has_value());
}

}  // namespace
}  // namespace vask_ui::launch
