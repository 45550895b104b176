#include "surface/operations.hpp"

#include <array>

#include <nlohmann/json.hpp>

#include "surface/pagewell.hpp"
#include "surface/resources.hpp"

namespace pagewell::surface {

namespace {

constexpr std::uint8_t kCommand = 1;
constexpr std::uint8_t kView = 2;

struct Operation {
    std::string_view name;
    std::uint8_t kind;
    bool takes_argument;
    SurfaceMessage (*message)(std::string argument);
};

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

const Operation* find_operation(std::string_view name) {
    for (const Operation& operation : kOperations) {
        if (operation.name == name) return &operation;
    }
    return nullptr;
}

// The payload's text, or the JSON reader's complaint.
std::expected<std::string, std::string> payload_text(std::string_view payload) {
    try {
        return nlohmann::json::parse(payload).get<std::string>();
    } catch (const nlohmann::json::exception& error) {
        return std::unexpected(std::string(error.what()));
    }
}

}  // namespace

std::expected<std::optional<SurfaceMessage>, std::string> operation_message(std::uint8_t kind,
                                                                            std::string_view operation,
                                                                            std::string_view payload) {
    if (kind == 0 || operation != operation_id) return std::optional<SurfaceMessage>();

    std::expected<std::string, std::string> text = payload_text(payload);
    if (!text) return std::unexpected("invalid Pagewell operation: " + text.error());

    // The argument is whatever follows the first NUL, further NULs included.
    const std::size_t split = text->find('\0');
    const std::string_view name = std::string_view(*text).substr(0, split);
    std::string argument = split == std::string::npos ? std::string() : text->substr(split + 1);

    const Operation* found = find_operation(name);
    if (found == nullptr) return std::unexpected(std::string("unknown Pagewell operation"));
    if (kind != found->kind) return std::unexpected(std::string("Pagewell operation has the wrong execution kind"));
    if (found->takes_argument && argument.empty()) {
        return std::unexpected(std::string("Pagewell resource is no longer available"));
    }
    return std::optional<SurfaceMessage>(found->message(std::move(argument)));
}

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
