/*
 * Takes the process's memory figures from /proc/self/status and restarts the peak through
 * /proc/self/clear_refs, so that a peak read after a successful reset covers only what ran since.
 * A missing field gives -1.
 */
#include "memory_use.hpp"

#include <fstream>
#include <string>

namespace pdf_build {

namespace {

std::int64_t status_field(const std::string& name) {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        // The colon keeps a name from matching a longer field that begins with it; stoll skips the
        // blanks and stops before the unit.
        if (line.rfind(name + ":", 0) == 0) return std::stoll(line.substr(name.size() + 1));
    }
    return -1;
}

}  // namespace

std::int64_t resident_kb() { return status_field("VmRSS"); }
std::int64_t peak_resident_kb() { return status_field("VmHWM"); }

bool reset_peak_resident() {
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5\n";
    // Flushed so that a refusal by the kernel shows in the stream state returned below.
    clear.flush();
    return static_cast<bool>(clear);
}

}  // namespace pdf_build
