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

TEST(Persist, RefusesIdsThatWouldLeaveTheStateFolder) {
    EXPECT_FALSE(persist::open("../escape").has_value());
    EXPECT_FALSE(persist::open("a/b").has_value());
    EXPECT_FALSE(persist::open("").has_value());
}

}  // namespace
}  // namespace vask_ui::launch
