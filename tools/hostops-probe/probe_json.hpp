#pragma once

// The service's records as JSON, with the records' own field names.

#include <nlohmann/json.hpp>

#include "hostops/printing/records.hpp"

namespace hostops_probe {

nlohmann::json to_json(const hostops::printing::PrintQueue& q);
nlohmann::json to_json(const hostops::printing::PrintJob& j);
nlohmann::json to_json(const hostops::printing::ScannerDevice& s);
nlohmann::json to_json(const hostops::printing::DiscoveredPrinter& p);

}  // namespace hostops_probe
