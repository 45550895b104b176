/*
 * Checks how SDL key codes turn into the toolkit's keys, and which pairs of key and modifiers
 * count as a paste.
 */
#include <gtest/gtest.h>

#include "../src/sdl_input.hpp"

namespace vask_ui::launch {
namespace {

using event::Key;

TEST(EditingChords, TheLettersOfSelectAllAndPasteArriveAsKeysAndOnlyTheirChordsPaste) {
    EXPECT_EQ(sdl_input::key_of(SDLK_a), Key::A);
    EXPECT_EQ(sdl_input::key_of(SDLK_v), Key::V);
    EXPECT_EQ(sdl_input::key_of(SDLK_INSERT), Key::Insert);
    EXPECT_EQ(sdl_input::key_of(SDLK_b), Key::Other);
    struct Case {
        Key key;
        std::uint16_t modifiers;
        bool paste;
    };
    // Ctrl+V and Shift+Insert are the two that match. An extra Shift or Alt beside Ctrl turns the
    // chord down, so a test for the Ctrl bit alone would fail here.
    const Case cases[] = {
        {Key::V, event::Control, true},
        {Key::Insert, event::Shift, true},
        {Key::V, 0, false},
        {Key::V, event::Control | event::Shift, false},
        {Key::V, event::Control | event::Alt, false},
        {Key::Insert, 0, false},
        {Key::A, event::Control, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(sdl_input::is_paste(event::KeyDown{c.key, c.modifiers}), c.paste)
            << int(c.key) << " with modifiers " << c.modifiers;
    }
}

}  // namespace
}  // namespace vask_ui::launch
