#pragma once

#include <cstdint>

namespace pdf_build {

// Resident memory now and its high-water mark, in KiB, from the kernel's view of the process.
std::int64_t resident_kb();
std::int64_t peak_resident_kb();

// Starts a new high-water mark from the present resident size; false when the kernel refuses.
bool reset_peak_resident();

}  // namespace pdf_build
