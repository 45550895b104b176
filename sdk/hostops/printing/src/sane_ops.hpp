#pragma once

// The scanner side of the service, on the scanner library.

#include <string_view>
#include <vector>

#include "hostops/printing/printing.hpp"

namespace hostops::printing::detail {

Result<std::vector<ScannerDevice>> sane_scanners();
Result<std::vector<std::uint8_t>> sane_scan_page(std::string_view scanner_id, const ScanSettings& settings);

}  // namespace hostops::printing::detail
