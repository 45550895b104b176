/*
 * Builds a page's content stream: the picture scaled and centred by place_picture, then the text
 * layer unless the text is blank.
 */
#include "page_content.hpp"

#include <algorithm>

#include "concat.hpp"
#include "page_geometry.hpp"
#include "pdf_number.hpp"
#include "text_layer.hpp"

namespace media::pdf {

PicturePlacement place_picture(std::uint32_t width, std::uint32_t height) {
    double w = width;
    double h = height;
    // The tighter side decides: 1000 x 1000 pixels give min(0.559, 0.806), so the picture is 559
    // points square at x 18, y 141.5.
    double s = std::min(double{inner_width} / w, double{inner_height} / h);
    PicturePlacement p;
    p.width = s * w;
    p.height = s * h;
    p.x = (page_width - p.width) * 0.5;
    p.y = (page_height - p.height) * 0.5;
    return p;
}

std::string picture_operators(std::uint32_t width, std::uint32_t height, std::size_t position) {
    auto p = place_picture(width, height);
    // An image fills a unit square, which cm stretches to the size in points; q and Q keep that
    // scaling from reaching the text drawn afterwards.
    return concat({"q ", format_pdf_number(p.width), " 0 0 ", format_pdf_number(p.height), " ",
                   format_pdf_number(p.x), " ", format_pdf_number(p.y), " cm /Im",
                   std::to_string(position), " Do Q\n"});
}

std::string page_content(std::uint32_t width, std::uint32_t height, std::size_t position,
                         std::string_view text) {
    std::string content = picture_operators(width, height, position);
    if (!is_blank_text(text)) content += text_layer_operators(lay_out_text(text));
    return content;
}

}  // namespace media::pdf
