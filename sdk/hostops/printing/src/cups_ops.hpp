#pragma once

// The print server's side of the service.

#include <string_view>
#include <vector>

#include "hostops/printing/printing.hpp"

namespace hostops::printing::detail {

Result<std::vector<PrintQueue>> cups_queues();
Status cups_set_default(std::string_view queue);
Status cups_set_enabled(std::string_view queue, bool enabled);

Result<std::vector<PrintJob>> cups_jobs();
Status cups_cancel_job(std::string_view job_id);
Status cups_retry_job(std::string_view job_id);
Status cups_print_document(std::string_view queue, const std::filesystem::path& file, std::uint16_t copies,
                           bool two_sided);

Result<std::vector<DiscoveredPrinter>> cups_discover_driverless();
Status cups_add_driverless(std::string_view uri, std::string_view name);

// The names of every queue, in the server's order.
Result<std::vector<std::string>> cups_queue_names();

}  // namespace hostops::printing::detail
