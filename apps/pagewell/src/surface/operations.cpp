/*
 * Turns an operation of the action system into a SurfaceMessage and applies it to the surface.
 * operation_message first sets aside what does not carry our operation id, then decodes the JSON
 * payload through StringReader, splits the text at its first NUL and looks the name up in
 * kOperations. The table row gives the expected kind, whether an argument is required and the
 * function that builds the message. The surface is not touched until these checks have passed;
 * only then does invoke_resource_operation call apply_message.
 */
#include "surface/operations.hpp"

#include <array>
#include <utility>

#include <nlohmann/json.hpp>

#include "surface/pagewell.hpp"
#include "surface/resources.hpp"
#include "vask_actions/resource.hpp"

namespace pagewell::surface {

namespace {

// The kind byte an operation arrives with is the action's ExecutionKind.
constexpr std::uint8_t kCommand = std::to_underlying(vask_actions::resource::ExecutionKind::Command);
constexpr std::uint8_t kView = std::to_underlying(vask_actions::resource::ExecutionKind::View);

// The message function takes its argument by value so that it can be moved into the message. Rows
// with takes_argument false ignore whatever argument they are handed.
struct Operation {
    std::string_view name;
    std::uint8_t kind;
    bool takes_argument;
    SurfaceMessage (*message)(std::string argument);
};

// Names and kinds here have to agree with the actions published in resources.cpp, because the
// payload of such an action comes back as a name to look up in this table. Adding a row also means
// raising the array's size.
constexpr std::array<Operation, 15> kOperations = {{
    {"refresh", kCommand, false, [](std::string) -> SurfaceMessage { return msg::Refresh{}; }},
    {"discover", kCommand, false, [](std::string) -> SurfaceMessage { return msg::FindPrinters{}; }},
    {"default", kCommand, true, [](std::string q) -> SurfaceMessage { return msg::SetDefaultPrinter{std::move(q)}; }},
    {"pause", kCommand, true,
     [](std::string q) -> SurfaceMessage { return msg::SetPrinterEnabled{std::move(q), false}; }},
    {"resume", kCommand, true,
     [](std::string q) -> SurfaceMessage { return msg::SetPrinterEnabled{std::move(q), true}; }},
    // Straight to the cancellation: an operation skips the confirmation the screens ask for.
    {"cancel", kCommand, true, [](std::string id) -> SurfaceMessage { return msg::CancelJob{std::move(id)}; }},
    {"retry", kCommand, true, [](std::string id) -> SurfaceMessage { return msg::RetryJob{std::move(id)}; }},
    {"dashboard", kView, false, [](std::string) -> SurfaceMessage { return msg::ShowDashboard{}; }},
    {"queue", kView, false, [](std::string) -> SurfaceMessage { return msg::ShowQueue{}; }},
    {"history", kView, false, [](std::string) -> SurfaceMessage { return msg::ShowHistory{}; }},
    {"diagnostics", kView, false, [](std::string) -> SurfaceMessage { return msg::ShowDiagnostics{}; }},
    {"print", kView, false, [](std::string) -> SurfaceMessage { return msg::ChooseDocument{}; }},
    {"scan", kView, false, [](std::string) -> SurfaceMessage { return msg::OpenScan{}; }},
    {"device", kView, true, [](std::string q) -> SurfaceMessage { return msg::ShowPrinter{std::move(q)}; }},
    {"scan-device", kView, true,
     [](std::string id) -> SurfaceMessage { return msg::SelectScanner{std::move(id)}; }},
}};

// The pointer leads into the static table, so it stays valid after the call. Names must match
// exactly, case included.
const Operation* find_operation(std::string_view name) {
    for (const Operation& operation : kOperations) {
        if (operation.name == name) return &operation;
    }
    return nullptr;
}

using Json = nlohmann::json;

// Reads a payload that must be one JSON string. It stops at the first value of any other kind,
// so a payload from outside costs no more than its length, however deeply it nests.
class StringReader final : public nlohmann::json_sax<Json> {
public:
    std::optional<std::string> text;
    std::string complaint;

    bool null() override { return refuse(Json(nullptr)); }
    bool boolean(bool) override { return refuse(Json(false)); }
    bool number_integer(number_integer_t) override { return refuse(Json(number_integer_t{0})); }
    bool number_unsigned(number_unsigned_t) override { return refuse(Json(number_unsigned_t{0})); }
    bool number_float(number_float_t, const string_t&) override { return refuse(Json(0.5)); }
    bool string(string_t& value) override {
        text = std::move(value);
        return true;
    }
    bool binary(binary_t&) override { return refuse(Json::binary({})); }
    bool start_object(std::size_t) override { return refuse(Json::object()); }
    // No object or array is entered, since its start is refused, so key and the two end callbacks
    // merely complete the interface.
    bool key(string_t&) override { return false; }
    bool end_object() override { return false; }
    bool start_array(std::size_t) override { return refuse(Json::array()); }
    bool end_array() override { return false; }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& error) override {
        complaint = error.what();
        return false;
    }

private:
    // The reader's own words for a value that is not a string.
    bool refuse(const Json& value) {
        // The JSON library supplies the wording: asking a value of another kind for a string
        // throws, and the error names that kind. The callbacks can therefore pass a sample such as
        // 0 or 0.5 instead of the value they were given.
        try {
            (void)value.get<std::string>();
        } catch (const Json::exception& error) {
            complaint = error.what();
        }
        return false;
    }
};

// The payload's text, or the JSON reader's complaint.
std::expected<std::string, std::string> payload_text(std::string_view payload) {
    StringReader reader;
    // Both tests are needed. The string is delivered before the parser has looked at what follows
    // it, so for the payload "queue" 1 the text is already set when the parse fails on the 1.
    if (!Json::sax_parse(payload, &reader) || !reader.text) return std::unexpected(std::move(reader.complaint));
    return std::move(*reader.text);
}

}  // namespace

std::expected<std::optional<SurfaceMessage>, std::string> operation_message(std::uint8_t kind,
                                                                            std::string_view operation,
                                                                            std::string_view payload) {
    // An absent message is not an error: it lets the caller report the operation as not handled.
    if (kind == 0 || operation != operation_id) return std::optional<SurfaceMessage>();

    std::expected<std::string, std::string> text = payload_text(payload);
    if (!text) return std::unexpected("invalid Pagewell operation: " + text.error());

    // The argument is whatever follows the first NUL, further NULs included.
    const std::size_t split = text->find('\0');
    // name is a view into *text, which must stay unchanged while name is in use. For device, NUL,
    // Lab the split is 6, the name is device and the argument is Lab; with no NUL, split is npos
    // and the name is the whole text.
    const std::string_view name = std::string_view(*text).substr(0, split);
    // npos + 1 wraps to 0, so without this test a payload that has no NUL would become its own
    // argument.
    std::string argument = split == std::string::npos ? std::string() : text->substr(split + 1);

    const Operation* found = find_operation(name);
    if (found == nullptr) return std::unexpected(std::string("unknown Pagewell operation"));
    // A refresh that arrives as a view, for example, is refused here, before a message is built.
    if (kind != found->kind) return std::unexpected(std::string("Pagewell operation has the wrong execution kind"));
    if (found->takes_argument && argument.empty()) {
        return std::unexpected(std::string("Pagewell resource is no longer available"));
    }
    return std::optional<SurfaceMessage>(found->message(std::move(argument)));
}

// Maps the three outcomes of operation_message: a failure passes its text on, an absent message
// gives false, and a message is applied at once, without going through the message channel, and
// gives true.
vask_ui::widget::HandledOrFailure Pagewell::invoke_resource_operation(std::uint8_t kind, std::string_view operation,
                                                                      std::string_view payload,
                                                                      const vask_ui::widget::Record&) {
    auto message = operation_message(kind, operation, payload);
    if (!message) return std::unexpected(std::move(message.error()));
    if (!message->has_value()) return false;
    apply_message(std::move(**message));
    return true;
}

}  // namespace pagewell::surface
