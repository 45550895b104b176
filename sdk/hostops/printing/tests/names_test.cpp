/*
 * Checks the text rules for queue names, scanner ids and job ids. A queue name made from human
 * text must itself pass the validity check, and a job id that parses must be rebuilt unchanged
 * from its queue and number. The tests are tables of plain strings and need no print server.
 */
#include <gtest/gtest.h>

#include "names.hpp"

namespace hostops::printing::detail {
namespace {

TEST(QueueNames, AcceptsPrintableAndRejectsControlsSlashesAndOverlongNames) {
    struct Case {
        std::string name;
        bool valid;
    };
    // The limit is 127 bytes, and letters beyond ASCII are allowed. The name with a zero byte is
    // given an explicit length, since a plain literal would end at that byte.
    const std::vector<Case> cases = {
        {"Studio_printer", true},
        {"front-desk.2", true},
        {"Bureau_é", true},
        {"", false},
        {std::string("a\0b", 3), false},
        {"a\nb", false},
        {"tab\there", false},
        {"del\x7f", false},
        {"../admin", false},
        {"a/b", false},
        {std::string(127, 'q'), true},
        {std::string(128, 'q'), false},
    };
    for (const auto& c : cases) EXPECT_EQ(valid_queue_name(c.name), c.valid) << c.name;
    EXPECT_TRUE(valid_scanner_id("net:host:pixma:04A91234_ABC"));
    EXPECT_FALSE(valid_scanner_id(std::string("test:0\0x", 8)));
    EXPECT_FALSE(valid_scanner_id(""));
}

TEST(JobIds, SplitAtTheLastDash) {
    struct Case {
        std::string id;
        std::optional<std::string> queue;
        int number;
    };
    // Splitting at the last dash lets queue names contain dashes: "q--3" is queue "q-" and job 3.
    // The number must be above zero, be digits to the end and fit an int, which 9999999999 does
    // not. The queue part must also be a valid name, so "a/b-4" fails.
    const std::vector<Case> cases = {
        {"Studio_printer-42", "Studio_printer", 42},
        {"front-desk-7", "front-desk", 7},
        {"nodash", std::nullopt, 0},
        {"q-", std::nullopt, 0},
        {"-5", std::nullopt, 0},
        {"q-abc", std::nullopt, 0},
        {"q-0", std::nullopt, 0},
        {"q--3", "q-", 3},
        {"q-12x", std::nullopt, 0},
        {"q-9999999999", std::nullopt, 0},
        {std::string("q\0-4", 4), std::nullopt, 0},
        {"a/b-4", std::nullopt, 0},
    };
    for (const auto& c : cases) {
        const auto ref = parse_job_id(c.id);
        ASSERT_EQ(ref.has_value(), c.queue.has_value()) << c.id;
        if (ref) {
            EXPECT_EQ(ref->queue, *c.queue);
            EXPECT_EQ(ref->number, c.number);
            EXPECT_EQ(make_job_id(ref->queue, ref->number), c.id);
        }
    }
}

TEST(QueueNames, MadeFromHumanNames) {
    // A run of unsuitable characters or underscores becomes one underscore, and none stay at the
    // ends. The two bytes of "ü" therefore give a single one. When nothing usable is left, as with
    // "###", the name is "Printer".
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"Studio printer", "Studio_printer"},
        {"  Office   laser (2nd floor) ", "Office_laser_2nd_floor"},
        {"HP/Color#Laser", "HP_Color_Laser"},
        {"Drucker für Büro", "Drucker_f_r_B_ro"},
        {"line\nbreak", "line_break"},
        {"", "Printer"},
        {"###", "Printer"},
        {"a__b", "a_b"},
    };
    for (const auto& [human, queue] : cases) {
        const std::string made = queue_name_from_human(human);
        EXPECT_EQ(made, queue) << human;
        EXPECT_TRUE(valid_queue_name(made));
    }
    EXPECT_LE(queue_name_from_human(std::string(500, 'x')).size(), 127u);
}

}  // namespace
}  // namespace hostops::printing::detail
