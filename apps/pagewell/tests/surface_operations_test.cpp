/*
 * Checks how a kind, an operation id and a JSON payload become a surface message, and what the
 * surface then does with that message. The first tests call operation_message directly and fix the
 * order of its decisions: kind 0 or a foreign id is not handled, then the payload must parse as a
 * JSON string, then the name must be known, then the kind must fit, then a needed argument must be
 * present. Each table puts a later fault next to an earlier one, so swapping two steps breaks a
 * test. The fixture tests at the end send the same payloads through a surface with a known
 * snapshot and look at its screen, its channel and the calls recorded by the fake.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "dispatch_fixture.hpp"
#include "surface/operations.hpp"
#include "surface/resources.hpp"

namespace pagewell::surface {
namespace {

using namespace std::string_literals;
using testing::DispatchTest;

// These three texts are compared in full, so a change of wording in the operation code has to be
// made here as well.
const std::string kWrongKind = "Pagewell operation has the wrong execution kind";
const std::string kUnknown = "unknown Pagewell operation";
const std::string kGone = "Pagewell resource is no longer available";

// The payload as the platform sends it: the text as one JSON string.
std::string json_text(const std::string& text) { return nlohmann::json(text).dump(); }

using Answer = std::expected<std::optional<SurfaceMessage>, std::string>;

// Uses our own operation id and a well-formed JSON string, so the outcome depends only on the kind
// and the text inside.
Answer read(std::uint8_t kind, const std::string& text) {
    return operation_message(kind, operation_id, json_text(text));
}

// Folds the three outcomes into one comparable string. A message is shown by its variant index
// alone, so pausing and resuming look the same here; tests that care about the contents compare
// the message itself.
std::string describe(const Answer& answer) {
    if (!answer) return "failure: " + answer.error();
    if (!answer->has_value()) return "not handled";
    return "message " + std::to_string((*answer)->index());
}

struct NamedOperation {
    std::string name;
    std::uint8_t kind;  // the one kind that carries it out
    SurfaceMessage message;  // for the argument "Studio_printer-7"
};

// Stands both in the payload text and in the expected messages, so the two cannot drift apart.
const std::string kArgument = "Studio_printer-7";

// Pause and resume expect the same message type and differ only in the flag, which is why the
// messages are compared by value.
std::vector<NamedOperation> every_operation() {
    return {
        {"refresh", 1, msg::Refresh{}},
        {"discover", 1, msg::FindPrinters{}},
        {"default", 1, msg::SetDefaultPrinter{kArgument}},
        {"pause", 1, msg::SetPrinterEnabled{kArgument, false}},
        {"resume", 1, msg::SetPrinterEnabled{kArgument, true}},
        {"cancel", 1, msg::CancelJob{kArgument}},
        {"retry", 1, msg::RetryJob{kArgument}},
        {"dashboard", 2, msg::ShowDashboard{}},
        {"queue", 2, msg::ShowQueue{}},
        {"history", 2, msg::ShowHistory{}},
        {"diagnostics", 2, msg::ShowDiagnostics{}},
        {"print", 2, msg::ChooseDocument{}},
        {"scan", 2, msg::OpenScan{}},
        {"device", 2, msg::ShowPrinter{kArgument}},
        {"scan-device", 2, msg::SelectScanner{kArgument}},
    };
}

TEST(Operations, EveryNameAgainstEveryKind) {
    for (const NamedOperation& op : every_operation()) {
        // Appending the NUL as a char keeps it in the string, and the JSON writer then escapes it.
        // Operations without an argument get one too and must still be accepted.
        const std::string text = op.name + '\0' + kArgument;
        // For "refresh", whose kind is 1, this gives: 0 not handled, 1 the message, 2 and 3 the
        // wrong kind.
        for (std::uint8_t kind : {0, 1, 2, 3}) {
            const Answer answer = read(kind, text);
            const std::string label = op.name + " with kind " + std::to_string(kind);
            if (kind == 0) {
                EXPECT_EQ(describe(answer), "not handled") << label;
            } else if (kind == op.kind) {
                // Stops the test before the double dereference below, which needs both the
                // expected and the optional to hold a value.
                ASSERT_TRUE(answer.has_value() && answer->has_value()) << label << ": " << describe(answer);
                EXPECT_EQ(**answer, op.message) << label;
            } else {
                EXPECT_EQ(describe(answer), "failure: " + kWrongKind) << label;
            }
        }
    }
}

TEST(Operations, OnlyOurOperationIdIsLookedAt) {
    struct Case {
        std::uint8_t kind;
        std::string operation;
        std::string payload;
    };
    // The broken payloads show that kind 0 and foreign ids are turned away before any parsing; a
    // parse would give a failure instead. The id must match exactly, including case and trailing
    // space.
    const std::vector<Case> cases = {
        {0, std::string(operation_id), json_text("refresh")},
        {0, std::string(operation_id), "not json at all"},
        {1, "pagewell.operation ", json_text("refresh")},
        {1, "Pagewell.operation", json_text("refresh")},
        {1, "vask.ui.control.invoke", json_text("pagewell.refresh")},
        {2, "", "{\"deep\": [[[["},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(describe(operation_message(c.kind, c.operation, c.payload)), "not handled")
            << c.operation << " / " << c.payload;
    }
}

TEST(Operations, PayloadThatIsNotAJsonStringIsInvalid) {
    struct Case {
        std::string payload;
        std::string reader_says;  // a piece of the JSON reader's own message
    };
    // The expected pieces are the JSON library's own wording, so a new release of it may require
    // changes here.
    const std::vector<Case> cases = {
        {"42", "type must be string, but is number"},
        {"-1", "type must be string, but is number"},
        {"2.5", "type must be string, but is number"},
        {"{\"operation\":\"refresh\"}", "type must be string, but is object"},
        {"[\"refresh\"]", "type must be string, but is array"},
        {"true", "type must be string, but is boolean"},
        {"null", "type must be string, but is null"},
        {"refresh", "parse error"},
        {"\"refresh", "parse error"},
        {"", "parse error"},
        {"\"a\" \"b\"", "parse error"},
        {"\"\xff\"", "parse error"},
        // Read no further than the first bracket, however deep it goes.
        {std::string(1 << 20, '['), "type must be string, but is array"},
    };
    const std::string prefix = "invalid Pagewell operation: ";
    for (const Case& c : cases) {
        // Keeps the payload of 1,048,576 brackets out of the failure output.
        const std::string shown = c.payload.substr(0, 20);
        // Kind 3 fits no operation, yet the answer is still the invalid payload, because parsing
        // comes before the kind check.
        for (std::uint8_t kind : {1, 2, 3}) {
            const Answer answer = operation_message(kind, operation_id, c.payload);
            ASSERT_FALSE(answer.has_value()) << shown;
            EXPECT_TRUE(answer.error().starts_with(prefix)) << answer.error();
            EXPECT_NE(answer.error().find(c.reader_says), std::string::npos) << shown << ": " << answer.error();
        }
    }
}

TEST(Operations, UnknownNamesFailBeforeTheKindIsChecked) {
    // The s suffix keeps the bytes after a NUL; a plain literal would end there. "\0queue"s has an
    // empty name before its NUL, so it is unknown although "queue" follows.
    const std::vector<std::string> texts = {
        "Refresh", "nope", "nope\0Studio_printer"s, "", "\0queue"s, "refresh ", "queue\n", "scan_device",
    };
    for (const std::string& text : texts) {
        EXPECT_EQ(describe(read(0, text)), "not handled");
        for (std::uint8_t kind : {1, 2, 3}) EXPECT_EQ(describe(read(kind, text)), "failure: " + kUnknown) << text;
    }
}

TEST(Operations, ArgumentsAreCheckedAfterTheKind) {
    struct Case {
        std::string text;
        std::uint8_t kind;
        std::string answer;
    };
    // A missing NUL and an empty argument after it are refused alike. "device" with kind 1 has two
    // faults, and the wrong kind is the one reported.
    const std::vector<Case> cases = {
        {"device", 2, "failure: " + kGone},
        {"device\0"s, 2, "failure: " + kGone},
        {"device", 1, "failure: " + kWrongKind},
        {"device\0"s, 3, "failure: " + kWrongKind},
        {"pause", 1, "failure: " + kGone},
        {"cancel\0"s, 1, "failure: " + kGone},
        {"scan-device", 2, "failure: " + kGone},
    };
    for (const Case& c : cases) EXPECT_EQ(describe(read(c.kind, c.text)), c.answer) << c.text;
}

TEST(Operations, TheArgumentIsEverythingAfterTheFirstNul) {
    EXPECT_EQ(read(2, "device\0a\0b"s).value(), SurfaceMessage(msg::ShowPrinter{"a\0b"s}));
    // The first NUL separates and the second is the argument: one byte long, hence not empty.
    EXPECT_EQ(read(2, "device\0\0"s).value(), SurfaceMessage(msg::ShowPrinter{"\0"s}));
    EXPECT_EQ(read(1, "cancel\0B\u00fcro-3"s).value(), SurfaceMessage(msg::CancelJob{"B\u00fcro-3"}));
    // An operation without an argument ignores one that comes along.
    EXPECT_EQ(read(2, "queue\0Studio_printer"s).value(), SurfaceMessage(msg::ShowQueue{}));
    // The NUL may also come escaped in a longer form than the writer's.
    EXPECT_EQ(operation_message(1, operation_id, R"("pause\u0000Office")").value(),
              SurfaceMessage(msg::SetPrinterEnabled{"Office", false}));
}

class OperationOnSurfaceTest : public DispatchTest {
protected:
    void SetUp() override {
        DispatchTest::SetUp();
        // One printer, one job on it and one scanner; the tests below name the printer and the job
        // by these ids.
        surface->snapshot = testing::snapshot_of(
            {testing::queue_named("Office_laser-2", true)},
            {testing::job_with("Office_laser-2-5", "Office_laser-2", hostops::printing::JobState::InProgress)},
            {{"scan:1", "Desk scanner"}});
        surface->show_main_screen();
    }
    // True means handled, false means left to others, and an error carries the text of the
    // refusal.
    vask_ui::widget::HandledOrFailure invoke(std::uint8_t kind, const std::string& payload) {
        return surface->invoke_resource_operation(kind, operation_id, payload, vask_ui::widget::Record{});
    }
};

TEST_F(OperationOnSurfaceTest, AcceptedOperationIsAppliedAtOnce) {
    EXPECT_EQ(invoke(2, json_text("queue")), true);
    EXPECT_EQ(screen(), "queue");
    EXPECT_EQ(invoke(2, json_text("device\0Office_laser-2"s)), true);
    EXPECT_TRUE(screens::testing::has_text(*surface->root, "Status, supplies, and controls"));
    EXPECT_FALSE(surface->message_rx.try_take().has_value()) << "applied, not posted";
}

TEST_F(OperationOnSurfaceTest, CancelSkipsTheConfirmation) {
    ASSERT_EQ(invoke(1, json_text("cancel\0Office_laser-2-5"s)), true);
    EXPECT_FALSE(surface->pending_cancel.has_value());
    // Waiting for the finishing message comes before reading the recorded calls, so the check does
    // not run ahead of the operation.
    std::optional<SurfaceMessage> finished = wait_for_message();
    ASSERT_TRUE(finished.has_value());
    EXPECT_TRUE(std::holds_alternative<msg::OperationFinished>(*finished));
    EXPECT_EQ(fake->calls_of("cancel_job").size(), 1u);
    EXPECT_EQ(fake->calls_of("cancel_job").at(0).args, std::vector<std::string>{"Office_laser-2-5"});
}

TEST_F(OperationOnSurfaceTest, PauseReachesThePrintService) {
    ASSERT_EQ(invoke(1, json_text("pause\0Office_laser-2"s)), true);
    ASSERT_TRUE(wait_for_message().has_value());
    // The "false" is the enabled flag that pause carries.
    EXPECT_EQ(fake->calls_of("set_enabled").at(0).args, (std::vector<std::string>{"Office_laser-2", "false"}));
}

TEST_F(OperationOnSurfaceTest, RefusedOperationChangesNothing) {
    struct Case {
        std::uint8_t kind;
        std::string payload;
        // Compared as a prefix, since the invalid payload text goes on with the JSON reader's
        // message.
        std::optional<std::string> failure;  // absent: not handled
    };
    const std::vector<Case> cases = {
        {0, json_text("queue"), std::nullopt},
        {2, "7", "invalid Pagewell operation: "},
        {1, json_text("queue"), kWrongKind},
        {2, json_text("shred"), kUnknown},
        {2, json_text("device"), kGone},
    };
    for (const Case& c : cases) {
        // Remembered by address, so a screen swapped for an identical looking one is noticed too.
        const vask_ui::widget::Widget* before = surface->root.get();
        const vask_ui::widget::HandledOrFailure answer = invoke(c.kind, c.payload);
        if (c.failure) {
            ASSERT_FALSE(answer.has_value()) << c.payload;
            EXPECT_TRUE(answer.error().starts_with(*c.failure)) << answer.error();
        } else {
            EXPECT_EQ(answer, false) << c.payload;
        }
        EXPECT_EQ(surface->root.get(), before) << c.payload;
        EXPECT_FALSE(surface->refresh_rx.has_value()) << c.payload;
        EXPECT_FALSE(surface->message_rx.try_take().has_value()) << c.payload;
    }
    // Checked once after the loop, so it covers all the refused cases together.
    EXPECT_TRUE(fake->calls().empty());
}

}  // namespace
}  // namespace pagewell::surface
