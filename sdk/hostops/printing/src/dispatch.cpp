#include <mutex>

#include "hostops/printing/service.hpp"

namespace hostops::printing {

namespace {

std::mutex installed_mutex;
std::shared_ptr<Service> installed;

}  // namespace

std::shared_ptr<Service> current_service() {
    std::lock_guard lock(installed_mutex);
    if (!installed) installed = make_system_service();
    return installed;
}

void install_service(std::shared_ptr<Service> service) {
    std::lock_guard lock(installed_mutex);
    installed = std::move(service);  // nullptr: the next call makes the real one again
}

Result<std::vector<PrintQueue>> queues() { return current_service()->queues(); }
Result<std::vector<PrintJob>> jobs() { return current_service()->jobs(); }
Result<std::vector<ScannerDevice>> scanners() { return current_service()->scanners(); }
Result<std::vector<DiscoveredPrinter>> discover_driverless() {
    return current_service()->discover_driverless();
}
Status add_driverless(std::string_view uri, std::string_view name) {
    return current_service()->add_driverless(uri, name);
}
Status set_default(std::string_view queue) { return current_service()->set_default(queue); }
Status set_enabled(std::string_view queue, bool enabled) {
    return current_service()->set_enabled(queue, enabled);
}
Status cancel_job(std::string_view job_id) { return current_service()->cancel_job(job_id); }
Status retry_job(std::string_view job_id) { return current_service()->retry_job(job_id); }
Status print_document(std::string_view queue, const std::filesystem::path& file, std::uint16_t copies,
                      bool two_sided) {
    return current_service()->print_document(queue, file, copies, two_sided);
}
Result<std::vector<std::uint8_t>> scan_page(std::string_view scanner_id, const ScanSettings& settings) {
    return current_service()->scan_page(scanner_id, settings);
}

}  // namespace hostops::printing
