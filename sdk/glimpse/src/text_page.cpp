#include <algorithm>
#include <string>

#include "file_head.hpp"
#include "media/vips/start.hpp"
#include "render.hpp"
#include "text_lines.hpp"
#include "vips_session.hpp"

namespace glimpse::detail {
namespace {

// More than the first lines that fit on a preview page ever need.
constexpr std::size_t text_read_limit = 32768;

std::optional<hostops::printing::PreviewImage> failed() {
    drop_error();
    return std::nullopt;
}

}  // namespace

std::optional<hostops::printing::PreviewImage> render_text(const std::filesystem::path& path, std::uint32_t size) {
    if (!media::vips::started()) return std::nullopt;
    auto file = RegularFile::open(path);
    if (!file) return std::nullopt;
    auto head = file->read_head(text_read_limit);
    if (!head || has_nul(*head)) return std::nullopt;
    const std::string markup = preview_markup(*head);

    // An A4 sheet `size` high; the type is about as large against the page as on paper.
    const int height = static_cast<int>(size);
    const int width = std::max(1, static_cast<int>(static_cast<std::uint64_t>(size) * 210 / 297));
    const int margin = width / 12;
    const int text_width = std::max(1, width - 2 * margin);
    const int text_height = std::max(0, height - 2 * margin);
    const int font_pixels = std::max(4, height / 64);

    ImagePtr page;
    if (markup.empty() || text_height == 0) {
        VipsImage* black = nullptr;
        if (vips_black(&black, width, height, nullptr) != 0) return failed();
        ImagePtr owned(black);
        VipsImage* white = nullptr;
        if (vips_invert(owned.get(), &white, nullptr) != 0) return failed();
        page.reset(white);
    } else {
        const std::string font = "DejaVu Sans " + std::to_string(font_pixels);
        VipsImage* mask = nullptr;
        if (vips_text(&mask, markup.c_str(), "font", font.c_str(), "width", text_width, "dpi", 72, "wrap",
                      VIPS_TEXT_WRAP_WORD_CHAR, nullptr) != 0) {
            return failed();
        }
        ImagePtr text(mask);
        // Only what fits on the page; the rest of the file is not part of the preview.
        const int shown_height = std::min(vips_image_get_height(text.get()), text_height);
        const int shown_width = std::min(vips_image_get_width(text.get()), text_width);
        VipsImage* cut = nullptr;
        if (vips_extract_area(text.get(), &cut, 0, 0, shown_width, shown_height, nullptr) != 0) return failed();
        text.reset(cut);
        VipsImage* ink = nullptr;  // the renderer's coverage, turned into dark type on white
        if (vips_invert(text.get(), &ink, nullptr) != 0) return failed();
        text.reset(ink);
        VipsImage* placed = nullptr;
        if (vips_embed(text.get(), &placed, margin, margin, width, height, "extend", VIPS_EXTEND_WHITE, nullptr) !=
            0) {
            return failed();
        }
        page.reset(placed);
    }
    VipsImage* grey = nullptr;
    if (vips_copy(page.get(), &grey, "interpretation", VIPS_INTERPRETATION_B_W, nullptr) != 0) return failed();
    ImagePtr labelled(grey);
    auto preview = to_preview(labelled.get());
    if (!preview) return failed();
    return preview;
}

}  // namespace glimpse::detail
