#pragma once

// The print and scan service. Every call blocks; the program makes them on background threads.
// A failure is a text that the program never shows.

#include <cstdint>
#include <expected>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "hostops/printing/records.hpp"

namespace hostops::printing {

template <typename T>
using Result = std::expected<T, std::string>;
using Status = std::expected<void, std::string>;

Result<std::vector<PrintQueue>> queues();
Result<std::vector<PrintJob>> jobs();
Result<std::vector<ScannerDevice>> scanners();
Result<std::vector<DiscoveredPrinter>> discover_driverless();
Status add_driverless(std::string_view uri, std::string_view name);
Status set_default(std::string_view queue);
Status set_enabled(std::string_view queue, bool enabled);  // true resumes
Status cancel_job(std::string_view job_id);
Status retry_job(std::string_view job_id);
Status print_document(std::string_view queue, const std::filesystem::path& file, std::uint16_t copies,
                      bool two_sided);
// The bytes of one encoded image file (PNG).
Result<std::vector<std::uint8_t>> scan_page(std::string_view scanner_id, const ScanSettings& settings);

}  // namespace hostops::printing
