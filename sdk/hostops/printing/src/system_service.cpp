/*
 * Connects the Service interface to the print server and the scanner library: each method makes
 * one call to a cups_ function for queues and jobs or a sane_ function for scanners, and returns
 * its result unchanged. Nothing is checked, cached or locked at this level, so a rule about names
 * or copies has to go into those functions to take effect here.
 */
#include "cups_ops.hpp"
#include "hostops/printing/service.hpp"
#include "sane_ops.hpp"

namespace hostops::printing {

namespace {

class SystemService final : public Service {
public:
    Result<std::vector<PrintQueue>> queues() override { return detail::cups_queues(); }
    Result<std::vector<PrintJob>> jobs() override { return detail::cups_jobs(); }
    Result<std::vector<ScannerDevice>> scanners() override { return detail::sane_scanners(); }
    Result<std::vector<DiscoveredPrinter>> discover_driverless() override {
        return detail::cups_discover_driverless();
    }
    Status add_driverless(std::string_view uri, std::string_view name) override {
        return detail::cups_add_driverless(uri, name);
    }
    Status set_default(std::string_view queue) override { return detail::cups_set_default(queue); }
    Status set_enabled(std::string_view queue, bool enabled) override {
        return detail::cups_set_enabled(queue, enabled);
    }
    Status cancel_job(std::string_view job_id) override { return detail::cups_cancel_job(job_id); }
    Status retry_job(std::string_view job_id) override { return detail::cups_retry_job(job_id); }
    Status print_document(std::string_view queue, const std::filesystem::path& file, std::uint16_t copies,
                          bool two_sided) override {
        return detail::cups_print_document(queue, file, copies, two_sided);
    }
    Result<std::vector<std::uint8_t>> scan_page(std::string_view scanner_id, const ScanSettings& settings) override {
        return detail::sane_scan_page(scanner_id, settings);
    }
};

}  // namespace

// SystemService has no data members, so the objects made here share nothing and keep nothing
// between calls.
std::shared_ptr<Service> make_system_service() { return std::make_shared<SystemService>(); }

}  // namespace hostops::printing
