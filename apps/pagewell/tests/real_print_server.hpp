#pragma once

// The real print server client behind the surface; the scanners come from the fake, so no
// scanner library is loaded.

#include <memory>
#include <vector>

#include "hostops/printing/service.hpp"
#include "hostops/printing/testing/fake_service.hpp"

namespace pagewell::surface::testing {

class RealPrintServer : public hostops::printing::testing::FakeService {
public:
    hostops::printing::Result<std::vector<hostops::printing::PrintQueue>> queues() override { return real_->queues(); }
    hostops::printing::Result<std::vector<hostops::printing::PrintJob>> jobs() override { return real_->jobs(); }

private:
    std::shared_ptr<hostops::printing::Service> real_ = hostops::printing::make_system_service();
};

}  // namespace pagewell::surface::testing
