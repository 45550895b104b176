/*
 * Builds a surface from a preview scene, replaces its snapshot and pages, and opens the scan
 * screen on page 0.
 */
#include "review_surface.hpp"

namespace page_edit {

pagewell::surface::Pagewell review_surface(std::vector<pagewell::model::ScannedPage> pages) {
    using pagewell::surface::Pagewell;
    Pagewell surface = Pagewell::for_scene(pagewell::model::PreviewScene::ScanResult);
    surface.snapshot = pagewell::model::DeviceSnapshot{{}, {}, {}};
    surface.pages = std::move(pages);
    surface.page_index = 0;
    // `pages` must hold at least one page, because front() has no meaning on an empty vector.
    surface.current_page = surface.pages.front().clone();
    surface.show_scan_screen();
    return surface;
}

}  // namespace page_edit
