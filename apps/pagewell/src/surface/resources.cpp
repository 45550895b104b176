/*
 * Describes the surface to the action system as a tree: one dashboard resource with the general
 * actions, and below it the printers, jobs and scanners of the current snapshot. The actions carry
 * an operation name, with an argument after a NUL where one is needed, and operation_message later
 * reads that payload back. A name or kind changed here must therefore change in kOperations in
 * operations.cpp too, or the action is refused when it is invoked.
 */
#include "surface/resources.hpp"

#include <array>

#include "screens/labels.hpp"
#include "screens/printer_controls_view.hpp"
#include "screens/queue_view.hpp"
#include "surface/pagewell.hpp"
#include "vask_ui/widget/button_binding.hpp"

namespace pagewell::surface {

using vask_actions::resource::ActionSpec;
using vask_actions::resource::ExecutionKind;
using vask_actions::resource::Resource;

namespace {

constexpr ExecutionKind kCommand = ExecutionKind::Command;
constexpr ExecutionKind kView = ExecutionKind::View;

// name identifies the action within its resource, while operation is the name looked up in
// kOperations; the two often differ, as in open-queue and queue.
struct DashboardAction {
    std::string_view name;
    std::string_view title;
    ExecutionKind kind;
    std::string_view operation;
};

constexpr std::array<DashboardAction, 8> kDashboardActions = {{
    {"refresh", "Refresh printers and documents", kCommand, "refresh"},
    {"open-dashboard", "Open dashboard", kView, "dashboard"},
    {"open-queue", "Open print queue", kView, "queue"},
    {"open-history", "Open print history", kView, "history"},
    {"run-diagnostics", "Run printer diagnostics", kView, "diagnostics"},
    {"find-printers", "Find network printers", kCommand, "discover"},
    {"print-document", "Print a document", kView, "print"},
    {"scan-document", "Scan a document", kView, "scan"},
}};

// The operation name, a NUL and the argument.
std::string with_argument(std::string_view operation, std::string_view argument) {
    // The NUL is part of the string's length, so the payload must travel as a string or a view;
    // read as a C string it would lose its argument. For device and Lab the result is 6 + 1 + 3 =
    // 10 bytes.
    std::string payload(operation);
    payload.push_back('\0');
    payload.append(argument);
    return payload;
}

// Appends the action when its payload could be written; an item keeps its other actions.
void add_action(Resource& resource, std::string_view name, std::string_view title, ExecutionKind kind,
                std::string_view payload) {
    // If no action could be built, the resource is left untouched. Otherwise it is moved through
    // with_action and assigned back, which avoids a copy.
    if (std::optional<ActionSpec> action = operation_action(name, title, kind, payload)) {
        resource = std::move(resource).with_action(std::move(*action));
    }
}

}  // namespace

std::optional<ActionSpec> operation_action(std::string_view name, std::string_view title, ExecutionKind kind,
                                           std::string_view payload) {
    auto spec = vask_ui::widget::build_action_spec(name, title, kind, operation_id, payload);
    if (!spec) return std::nullopt;
    return std::move(*spec);
}

// Gives two lowercase digits for each byte, so A1 becomes 4131. Different inputs give different
// texts, and a name with spaces or dots cannot disturb the dotted resource id.
std::string hex_encode(std::string_view bytes) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string text;
    text.reserve(bytes.size() * 2);
    for (const char c : bytes) {
        // char may be signed: a byte such as 0xc3 would then be negative, and the shift would give
        // an index outside kDigits.
        const auto byte = static_cast<unsigned char>(c);
        text.push_back(kDigits[byte >> 4]);
        text.push_back(kDigits[byte & 0x0f]);
    }
    return text;
}

// The id and the arguments use the queue's raw name, while the title uses its display form.
// Invoking an action must send back the raw name, since that is what identifies the queue.
Resource printer_resource(const PrintQueue& queue) {
    Resource resource("pagewell.printer." + hex_encode(queue.name), "pagewell.printer",
                      screens::display_name(queue.name));
    add_action(resource, "open", "Open printer", kView, with_argument("device", queue.name));
    if (!queue.is_default) {
        add_action(resource, "set-default", "Set as default printer", kCommand, with_argument("default", queue.name));
    }
    // Chosen as the printer's own screen chooses, so that a paused printer which still takes
    // documents can be resumed.
    if (screens::printer_offers_resume(queue)) {
        // Both branches use the action name toggle-enabled, so a printer offers one or the other;
        // the payload decides between resume and pause.
        add_action(resource, "toggle-enabled", "Resume printer", kCommand, with_argument("resume", queue.name));
    } else {
        add_action(resource, "toggle-enabled", "Pause printer", kCommand, with_argument("pause", queue.name));
    }
    return resource;
}

// Opening the queue needs no argument and is offered for every job. Cancel and retry are tested
// separately, and both carry the job's id.
Resource job_resource(const PrintJob& job) {
    Resource resource("pagewell.job." + hex_encode(job.id), "pagewell.job", screens::job_title(job));
    add_action(resource, "open-queue", "Open queue", kView, "queue");
    if (job.is_active_job()) {
        add_action(resource, "cancel", "Cancel document", kCommand, with_argument("cancel", job.id));
    }
    if (screens::job_offers_retry(job.state)) {
        add_action(resource, "retry", "Print again", kCommand, with_argument("retry", job.id));
    }
    return resource;
}

Resource scanner_resource(const ScannerDevice& scanner) {
    Resource resource("pagewell.scanner." + hex_encode(scanner.id), "pagewell.scanner", scanner.name);
    add_action(resource, "scan", "Scan a document", kView, with_argument("scan-device", scanner.id));
    return resource;
}

// The dashboard and its actions exist even before the first snapshot. A list missing from the
// snapshot is skipped, so printers still appear when the jobs could not be read.
std::vector<Resource> Pagewell::resources() const {
    Resource dashboard("pagewell.dashboard", "pagewell", "Pagewell");
    for (const DashboardAction& action : kDashboardActions) {
        add_action(dashboard, action.name, action.title, action.kind, action.operation);
    }
    if (snapshot) {
        if (snapshot->queues) {
            for (const PrintQueue& queue : *snapshot->queues) dashboard.children.push_back(printer_resource(queue));
        }
        if (snapshot->jobs) {
            for (const PrintJob& job : *snapshot->jobs) dashboard.children.push_back(job_resource(job));
        }
        if (snapshot->scanners) {
            for (const ScannerDevice& scanner : *snapshot->scanners) {
                dashboard.children.push_back(scanner_resource(scanner));
            }
        }
    }
    std::vector<Resource> tree;
    // Moved in with push_back because a braced initializer list would copy the whole tree.
    tree.push_back(std::move(dashboard));
    return tree;
}

}  // namespace pagewell::surface
