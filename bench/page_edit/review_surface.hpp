#pragma once

#include <vector>

#include "model/scanned_page.hpp"
#include "surface/pagewell.hpp"

namespace page_edit {

// A surface of its own reviewing the first of `pages`, with no devices and no background work.
pagewell::surface::Pagewell review_surface(std::vector<pagewell::model::ScannedPage> pages);

}  // namespace page_edit
