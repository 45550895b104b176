/*
 * Turns an image file into a page of 8-bit RGBA pixels held in one shared buffer, then adds the
 * text found beside it. The vips steps only describe the work; the pixels are computed when the
 * image is written into the buffer. Errors thrown by vips become an error string that starts with
 * the path.
 */
#include "page_loader.hpp"

#include <vips/vips8>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>

namespace pdf_build {

namespace {

// For "scan.png" this reads "scan.txt". An empty text file gives an empty string, while one that
// cannot be opened gives nullopt.
std::optional<std::string> text_beside(const std::string& path) {
    auto text_path = std::filesystem::path(path).replace_extension(".txt");
    std::ifstream in(text_path, std::ios::binary);
    if (!in) return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

std::expected<media::pdf::RgbaPage, std::string> load_page(const std::string& path) {
    try {
        auto image = vips::VImage::new_from_file(path.c_str(),
                                                  vips::VImage::option()->set("access", VIPS_ACCESS_SEQUENTIAL));
        image = image.colourspace(VIPS_INTERPRETATION_sRGB);
        // A picture without alpha gets an opaque fourth band, so three colour bands become the
        // four that the check below asks for.
        if (!image.has_alpha()) image = image.bandjoin_const({255});
        image = image.cast(VIPS_FORMAT_UCHAR);
        if (image.bands() != 4) return std::unexpected(path + ": not an RGB picture");

        // The size is worked out in std::size_t from the first factor on, so a large page does not
        // overflow int.
        auto rgba = std::make_shared<std::vector<std::uint8_t>>(
            std::size_t(image.width()) * image.height() * 4);
        // Render straight into the page's own buffer instead of copying a second whole image.
        auto target = vips::VImage::new_from_memory(rgba->data(), rgba->size(), image.width(),
                                                    image.height(), 4, VIPS_FORMAT_UCHAR);
        // Decoding happens here, in one pass from top to bottom as sequential access requires, so
        // a damaged file may throw only at this point. `target` uses the memory of `rgba` without
        // owning it, so the buffer must outlive this call.
        image.write(target);

        media::pdf::RgbaPage page;
        page.width = static_cast<std::uint32_t>(image.width());
        page.height = static_cast<std::uint32_t>(image.height());
        page.rgba = std::move(rgba);
        page.text = text_beside(path);
        return page;
    } catch (const vips::VError& e) {
        return std::unexpected(path + ": " + e.what());
    }
}

}  // namespace pdf_build
