#pragma once

// The tree of resources through which the platform's action system reaches the program without
// any screen in between: the dashboard, and under it each printer, print job and scanner. Every
// action carries the one operation id, with a payload that names what to do.

#include <optional>
#include <string>
#include <string_view>

#include "surface/model_names.hpp"
#include "vask_actions/resource.hpp"

namespace pagewell::surface {

inline constexpr std::string_view operation_id = "pagewell.operation";

// An action of the operation id whose payload is the text as a JSON string; absent when the text
// cannot be written as JSON (it is not UTF-8).
std::optional<vask_actions::resource::ActionSpec> operation_action(std::string_view name, std::string_view title,
                                                                   vask_actions::resource::ExecutionKind kind,
                                                                   std::string_view payload);

vask_actions::resource::Resource printer_resource(const PrintQueue& queue);
vask_actions::resource::Resource job_resource(const PrintJob& job);
vask_actions::resource::Resource scanner_resource(const ScannerDevice& scanner);

// Every byte as two lower-case hexadecimal digits, so any name makes a distinct, plain id.
std::string hex_encode(std::string_view bytes);

}  // namespace pagewell::surface
