#pragma once

#include <cstdint>

#include "model/scanned_page.hpp"

namespace page_edit {

// An A4 colour page at `dpi` as a scanner would deliver it: cream paper with sensor noise and
// dark lines of "text", so that its PNG is as costly to make as a real busy scan. `seed` varies
// the noise from page to page.
pagewell::model::ScannedPage busy_page(unsigned dpi, std::uint32_t seed);

}  // namespace page_edit
