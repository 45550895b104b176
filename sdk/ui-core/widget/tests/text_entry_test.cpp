/*
 * Checks text editing on two levels: the bare text field, driven by keys and inserts, and a number
 * input whose field writes into a state cell. The editing table runs each edit on a fresh field
 * and compares text and selection. The number tests send whole events and look at the cell as well
 * as the text, because the two may differ while the field is in use: the cell takes a typed number
 * at once, held to the range, while the text stays as typed until the field is left or Escape is
 * pressed.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "vask_ui/theme/theme.hpp"
#include "vask_ui/widget/number_input.hpp"
#include "vask_ui/widget/testing/recording_painter.hpp"
#include "vask_ui/widget/text_input.hpp"

namespace vask_ui::widget {
namespace {

using event::Key;
using event::KeyDown;
using text_input::TextInput;

KeyDown shift(Key key) { return KeyDown{key, event::Shift}; }
KeyDown plain(Key key) { return KeyDown{key, 0}; }

struct EditCase {
    const char* name;
    std::string text;  // the caret starts after it
    std::function<void(TextInput&)> edit;
    std::string after;
    // What selected_text() gives after the edit; empty when nothing is selected.
    std::string selected;
};

TEST(TextInputEditing, SelectionIsMadeByKeysAndReplacedOrRemovedByEdits) {
    const EditCase cases[] = {
        {"typing without a selection goes in at the caret", "1", [](TextInput& t) { t.insert("3"); }, "13", ""},
        {"Control+A selects all, and typing replaces it", "13",
         [](TextInput& t) {
             // A failed ASSERT returns from this lambda only, so the checks in the loop below
             // still run.
             ASSERT_TRUE(t.handle_key(KeyDown{Key::A, event::Control}));
             t.insert("3");
         },
         "3", ""},
        {"A without Control is not an editing key", "13",
         [](TextInput& t) { EXPECT_FALSE(t.handle_key(plain(Key::A))); }, "13", ""},
        {"Shift+Left twice selects the last two", "123",
         [](TextInput& t) {
             // The fixed end stays at 3 while the caret goes from 3 to 2 to 1, which leaves "23"
             // between them.
             t.handle_key(shift(Key::Left));
             t.handle_key(shift(Key::Left));
         },
         "123", "23"},
        {"Backspace removes the selection", "123",
         [](TextInput& t) {
             t.handle_key(shift(Key::Left));
             t.handle_key(shift(Key::Left));
             t.handle_key(plain(Key::Backspace));
         },
         "1", ""},
        {"Shift+Home selects to the start and Delete removes it", "123",
         [](TextInput& t) {
             // Left first puts the caret between 2 and 3, so Shift+Home selects "12" and not the
             // whole text.
             t.handle_key(plain(Key::Left));
             t.handle_key(shift(Key::Home));
             t.handle_key(plain(Key::Delete));
         },
         "3", ""},
        {"Home then Shift+End selects everything", "456",
         [](TextInput& t) {
             t.handle_key(plain(Key::Home));
             t.handle_key(shift(Key::End));
         },
         "456", "456"},
        {"Shift+Right extends from the caret", "456",
         [](TextInput& t) {
             t.handle_key(plain(Key::Home));
             t.handle_key(shift(Key::Right));
         },
         "456", "4"},
        {"an arrow without Shift ends the selection at its side", "123",
         [](TextInput& t) {
             // With a selection, Left goes to the selection's start and not one character back
             // from the caret, so the 9 lands in front.
             t.select_all();
             t.handle_key(plain(Key::Left));
             t.insert("9");
         },
         "9123", ""},
        {"Backspace and Delete without a selection take one character", "123",
         [](TextInput& t) {
             // After Left the caret is between 2 and 3: Backspace takes the 2 before it, and
             // Delete then takes the 3 after it.
             t.handle_key(plain(Key::Left));
             t.handle_key(plain(Key::Backspace));
             t.handle_key(plain(Key::Delete));
         },
         "1", ""},
        {"a character of several bytes goes as one", "\xc3\xa9" "1",
         [](TextInput& t) {
             // The first character is two bytes of UTF-8, so Shift+Left has to go from byte 2
             // straight to byte 0; a stop at byte 1 would split it.
             t.handle_key(plain(Key::Left));
             t.handle_key(shift(Key::Left));
         },
         "\xc3\xa9" "1", "\xc3\xa9"},
        {"pasted text replaces the selection", "13",
         [](TextInput& t) {
             t.handle_key(shift(Key::Left));
             t.insert("42");
         },
         "142", ""},
        {"editing at either end does not step outside the text", "",
         [](TextInput& t) {
             // In an empty text both ends are at 0, so none of these keys has anywhere to go or
             // anything to remove.
             t.handle_key(plain(Key::Backspace));
             t.handle_key(plain(Key::Delete));
             t.handle_key(shift(Key::Left));
             t.handle_key(shift(Key::Right));
         },
         "", ""},
    };
    for (const EditCase& c : cases) {
        SCOPED_TRACE(c.name);
        TextInput input;
        input.set_text(c.text);
        c.edit(input);
        EXPECT_EQ(input.text, c.after);
        EXPECT_EQ(input.selected_text(), c.selected);
        // The caret is an offset into the text's bytes, and the place after the last byte is a
        // valid one.
        EXPECT_LE(input.caret, input.text.size());
    }
}

// The copies field of the print screen: a number from 1 to 99 that shows 1.
struct Copies {
    // The field needs a rectangle before any click, and the clicks at (10, 20) have to fall inside
    // it.
    Copies() { input.apply_layout(Rect{0, 0, 150, 40}, {}); }

    void send(const event::Event& e) {
        event::EventContext context;
        input.handle_event(e, context);
    }
    // The press carries the click count itself, so a double click is one press with 2 and no
    // single press before it.
    void click(int clicks = 1) {
        send(event::PointerDown{10, 20, event::PointerButton::Left, clicks});
        send(event::PointerUp{10, 20, event::PointerButton::Left});
    }
    void type(const std::string& text) { send(event::TextInput{text}); }

    // Has to stay above input: members are initialised in the order they are declared, and input
    // is made from cell.
    LocalState<double> cell{1.0};
    number_input::NumberInput input = number_input::NumberInput::from_state(cell).with_range(1.0, 99.0, 1.0);
};

// Gives each fixture test its own field; the table test below makes a Copies for each case
// instead.
class CopiesField : public ::testing::Test, public Copies {};

// The field starts with 1 and each case then types a 3. A plain click leaves the caret after the
// 1, which makes 13; the other ways select the whole number, so the 3 takes its place.
TEST(CopiesFieldSelection, WhatReplacesTheSelectionIsInTheCellBeforeTheFieldIsLeft) {
    struct Case {
        const char* name;
        std::function<void(Copies&)> select;
        double copies;
    };
    const Case cases[] = {
        {"a click puts the caret after the number", [](Copies& f) { f.click(); }, 13.0},
        {"Control+A after a click", [](Copies& f) { f.click(); f.send(KeyDown{Key::A, event::Control}); }, 3.0},
        {"a double click", [](Copies& f) { f.click(2); }, 3.0},
        {"coming in with Tab", [](Copies& f) { f.input.set_focus(true); }, 3.0},
        {"Shift+Home after a click", [](Copies& f) { f.click(); f.send(shift(Key::Home)); }, 3.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Copies field;
        c.select(field);
        field.type("3");
        // A press on another control (Print) never reaches the field: the cell must already hold it.
        EXPECT_EQ(field.cell.get(), c.copies);
        // Both 3 and 13 lie in the range, so here text and cell show the same number.
        EXPECT_EQ(field.input.field().text, c.copies == 3.0 ? "3" : "13");
    }
}

TEST_F(CopiesField, RemovingTheSelectionLeavesTheLastNumberUntilTheFieldIsLeft) {
    input.set_focus(true);
    // Coming in by focus selects the whole number, so a single Delete empties the field.
    send(plain(Key::Delete));
    EXPECT_EQ(input.field().text, "");
    EXPECT_EQ(cell.get(), 1.0) << "an empty field is no number";
    type("150");
    EXPECT_EQ(cell.get(), 99.0) << "typed numbers are held to the range";
    EXPECT_EQ(input.field().text, "150") << "the text stays as typed while the field is in use";
    // Leaving replaces the typed 150 with the number in the cell.
    input.set_focus(false);
    EXPECT_EQ(input.field().text, "99");
}

TEST_F(CopiesField, EscapeBringsBackTheNumberTheFieldHadWhenEntered) {
    click(2);
    type("7");
    EXPECT_EQ(cell.get(), 7.0);
    // The cell already holds 7, so Escape has to put back a stored number and not just the text.
    send(plain(Key::Escape));
    EXPECT_EQ(cell.get(), 1.0);
    EXPECT_EQ(input.field().text, "1");
}

TEST_F(CopiesField, TheSelectionIsDrawnInTheThemesSelectionColoursInBothThemes) {
    input.set_value(42.0);
    input.set_focus(true);
    // Entering selected both digits with the fixed end at the start, so Shift+Left draws the caret
    // back over the 2.
    send(shift(Key::Left));  // the selection: "4"
    for (const theme::Theme& theme : {theme::Theme::light(), theme::Theme::dark()}) {
        testing::RecordingPainter painter;
        input.draw(painter, theme, 1.0, 1.0, {});
        const testing::DrawCall* highlight = nullptr;
        const testing::DrawCall* selected = nullptr;
        const testing::DrawCall* rest = nullptr;
        // The pointers lead into painter.calls, so nothing may be drawn with this painter while
        // they are in use. Of several matching calls the last is kept.
        for (const testing::DrawCall& call : painter.calls) {
            if (call.kind == "fill_rect" && call.color == theme.accent) highlight = &call;
            if (call.kind == "text" && call.text == "4") selected = &call;
            if (call.kind == "text" && call.text == "2") rest = &call;
        }
        ASSERT_NE(highlight, nullptr);
        ASSERT_NE(selected, nullptr);
        ASSERT_NE(rest, nullptr);
        EXPECT_EQ(selected->color, theme.accent_text);
        EXPECT_EQ(rest->color, theme.text);
        EXPECT_DOUBLE_EQ(highlight->rect.x0, selected->rect.x0) << "the highlight lies under the selected text";
        // With its right edge where the 2 begins, the highlight covers the 4 and nothing of the
        // rest.
        EXPECT_DOUBLE_EQ(highlight->rect.x1, rest->rect.x0);
        EXPECT_GE(paint::contrast_ratio(theme.accent_text, theme.accent), 4.5) << "selected text stays readable";
    }
}

}  // namespace
}  // namespace vask_ui::widget
