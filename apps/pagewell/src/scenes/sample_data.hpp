#pragma once

// The fixed printers, documents, scanners and pictures that the preview scenes show. Every call
// builds fresh values; nothing depends on the machine, the time or the print service.

#include <vector>

#include "model/records.hpp"
#include "scenes/preview_scene.hpp"

namespace pagewell::scenes {

// One printing, preferred printer with two supplies; one job in progress and one printed; one
// scanner.
model::DeviceSnapshot sample_data();

// The sample as a dashboard scene shows it: ready, busy, in trouble, or with the print service
// unreachable. Other scenes get the sample unchanged.
model::DeviceSnapshot dashboard_sample(PreviewScene scene);

// The two printers that the finished search of the discovery scene found.
std::vector<model::DiscoveredPrinter> sample_discovered_printers();

}  // namespace pagewell::scenes
