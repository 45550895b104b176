#pragma once

// The free functions of printing.hpp reach the print server and the scanners through the
// installed Service. The real one talks to the print server and the scanner library; tests
// install a double so the program's own logic can run without either.

#include <memory>

#include "hostops/printing/printing.hpp"

namespace hostops::printing {

class Service {
public:
    virtual ~Service() = default;
    virtual Result<std::vector<PrintQueue>> queues() = 0;
    virtual Result<std::vector<PrintJob>> jobs() = 0;
    virtual Result<std::vector<ScannerDevice>> scanners() = 0;
    virtual Result<std::vector<DiscoveredPrinter>> discover_driverless() = 0;
    virtual Status add_driverless(std::string_view uri, std::string_view name) = 0;
    virtual Status set_default(std::string_view queue) = 0;
    virtual Status set_enabled(std::string_view queue, bool enabled) = 0;
    virtual Status cancel_job(std::string_view job_id) = 0;
    virtual Status retry_job(std::string_view job_id) = 0;
    virtual Status print_document(std::string_view queue, const std::filesystem::path& file,
                                  std::uint16_t copies, bool two_sided) = 0;
    virtual Result<std::vector<std::uint8_t>> scan_page(std::string_view scanner_id,
                                                        const ScanSettings& settings) = 0;
};

// The service the free functions use; the real one unless another was installed.
std::shared_ptr<Service> current_service();
// Replaces the service for the whole process (thread-safe); nullptr restores the real one.
void install_service(std::shared_ptr<Service> service);
// The real service on the print server and the scanner library.
std::shared_ptr<Service> make_system_service();

}  // namespace hostops::printing
