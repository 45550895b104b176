#pragma once

// The helpers that the scan and page-edit handlers share.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "surface/dispatch.hpp"

namespace pagewell::surface::dispatch {

inline constexpr vask_ui::widget::image_crop::CropSelection kWholePage{0.0, 0.0, 1.0, 1.0};

inline ScannedPage* page_at_index(Pagewell& s) {
    return s.page_index < s.pages.size() ? &s.pages[s.page_index] : nullptr;
}
inline void refresh_page_copy(Pagewell& s) { s.current_page = copy_shown_page(page_at_index(s)); }
inline void reset_crop(Pagewell& s) { (void)s.crop.publish(kWholePage); }
inline Notice failure(std::string title, std::string body) { return Notice{std::move(title), std::move(body), false}; }

// The index of the page whose encoded picture is `picture`, wherever the page has moved since a
// job took it; `pages.size()` when it is gone. The buffer itself names the page: a copy with the
// same bytes is another picture.
std::size_t page_with_picture(const std::vector<ScannedPage>& pages, const SharedBytes& picture);

// True while a rotation or crop of one of the pages is under way.
bool any_page_editing(const std::vector<ScannedPage>& pages);

// The body of the notice that refuses a save while a page is being edited.
inline constexpr std::string_view kSaveWaitsForEdit =
    "A page is still being rotated or cropped. Save again when it is done.";

}  // namespace pagewell::surface::dispatch
