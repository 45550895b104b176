/*
 * Checks how command-line arguments become loop options, what a refusal says, what the help text
 * holds and which ids the state store turns down. The parser returns either the options or one
 * line of error, so the tests look at the result before reading from it. A list of scene names is
 * optional, and the scene given is checked against it only when there is one.
 */
#include <gtest/gtest.h>

#include "vask_ui/launch/launch_spec.hpp"
#include "vask_ui/launch/persist.hpp"

namespace vask_ui::launch {
namespace {

TEST(LoopOptions, ReadsEveryOption) {
    const std::vector<std::string> args = {"--scene", "print-narrow", "--frames", "3", "--screenshot", "a b.png",
                                           "--color-scheme", "dark", "--window-size", "520x820"};
    const auto o = parse_loop_options(args);
    ASSERT_TRUE(o) << o.error();
    EXPECT_EQ(o->scene, "print-narrow");
    EXPECT_EQ(o->frames, 3u);
    EXPECT_EQ(o->screenshot, "a b.png");
    EXPECT_EQ(o->dark, true);
    EXPECT_EQ(o->window_size, (WindowSize{520, 820}));
    EXPECT_FALSE(o->help);

    const auto none = parse_loop_options({});
    ASSERT_TRUE(none);
    // The optional fields are tested for presence here, not for their value: a dark set to false
    // would count as given.
    EXPECT_FALSE(none->scene || none->frames || none->screenshot || none->dark || none->window_size || none->help);
    const auto light = parse_loop_options(std::vector<std::string>{"--color-scheme", "light", "--frames", "0"});
    ASSERT_TRUE(light);
    EXPECT_EQ(light->dark, false);
    // Zero frames is a value of its own and must stay distinct from an option that was left out.
    EXPECT_EQ(light->frames, 0u);
    for (const char* help : {"--help", "-h"}) {
        const auto asked = parse_loop_options(std::vector<std::string>{"--scene", "scan", help});
        ASSERT_TRUE(asked) << help;
        EXPECT_TRUE(asked->help) << help;
    }
}

// Each refusal is one line that names the argument and says what is wrong with it.
TEST(LoopOptions, RefusesWhatItCannotRead) {
    struct Case {
        std::vector<std::string> args;
        std::string names;  // the argument the line must name
        std::string says;   // and a word of why
    };
    const std::vector<Case> cases = {
        {{"--window-size", "12x"}, "--window-size", "12x"},
        {{"--window-size", "x820"}, "--window-size", "WIDTHxHEIGHT"},
        {{"--window-size", "0x820"}, "--window-size", "WIDTHxHEIGHT"},
        {{"--window-size", "520x820x"}, "--window-size", "WIDTHxHEIGHT"},
        {{"--window-size", "520"}, "--window-size", "WIDTHxHEIGHT"},
        {{"--color-scheme", "blue"}, "--color-scheme", "blue"},
        {{"--frames", "x"}, "--frames", "whole number"},
        {{"--frames", "3x"}, "--frames", "whole number"},
        {{"--frames", "-1"}, "--frames", "whole number"},
        {{"--scene"}, "--scene", "needs a value"},
        {{"--frames", "3", "--screenshot"}, "--screenshot", "needs a value"},
        {{"--screenshot", ""}, "--screenshot", "file name"},
        {{"--colour-scheme", "dark"}, "--colour-scheme", "unknown option"},
        {{"--scene", "scan", "stray"}, "stray", "unexpected argument"},
        {{"--scene", "nowhere"}, "--scene", "nowhere"},
    };
    // The "nowhere" case fails only because this list is passed; the check after the loop parses
    // the same arguments without it and succeeds.
    const std::vector<std::string_view> scenes = {"scan", "print"};
    for (const Case& c : cases) {
        const auto o = parse_loop_options(c.args, scenes);
        ASSERT_FALSE(o) << c.args.back();
        // The colon belongs to the check: the line must begin with the argument itself, not merely
        // mention it somewhere.
        EXPECT_TRUE(o.error().starts_with(c.names + ":")) << o.error();
        EXPECT_NE(o.error().find(c.says), std::string::npos) << o.error();
        EXPECT_EQ(o.error().find('\n'), std::string::npos) << o.error();
    }
    EXPECT_TRUE(parse_loop_options(std::vector<std::string>{"--scene", "nowhere"}))
        << "a program without scenes leaves the name to itself";
}

TEST(LoopOptions, HelpNamesEveryOptionAndScene) {
    const std::vector<std::string_view> scenes = {"scan", "print-narrow"};
    const std::string help = help_text("probe", scenes);
    // The scene names are looked for with their indent and both line breaks, so each must stand on
    // a line of its own; a bare "scan" could also match inside other text.
    for (const char* word : {"probe", "--scene", "--window-size", "--color-scheme", "--screenshot", "--frames",
                             "--help", "\n  scan\n", "\n  print-narrow\n"}) {
        EXPECT_NE(help.find(word), std::string::npos) << word << " in\n" << help;
    }
}

// An id with a separator could name a file above or below the folder, and an empty one names no
// file at all; each must give no value.
TEST(Persist, RefusesIdsThatWouldLeaveTheStateFolder) {
    EXPECT_FALSE(persist::open("../escape").has_value());
    EXPECT_FALSE(persist::open("a/b").has_value());
    EXPECT_FALSE(persist::open("").has_value());
}

}  // namespace
}  // namespace vask_ui::launch
