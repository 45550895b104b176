#pragma once

// A preview picture of a document: the first page of a PDF, a picture shrunk to fit, or the
// first lines of a text file set on white.
//
//   auto kind = glimpse::category::category_for_path(path);
//   auto image = glimpse::generate::generate(glimpse::generate::Source::file(path), kind, 720);
//   if (image) show(image->bytes, image->width, image->height);

#include <cstdint>
#include <filesystem>
#include <optional>
#include <stop_token>

#include "glimpse/category.hpp"
#include "hostops/printing/records.hpp"

namespace glimpse::generate {

using hostops::printing::PreviewImage;

// Where the document is read from.
struct Source {
    std::filesystem::path path;
    static Source file(std::filesystem::path path) { return Source{std::move(path)}; }
};

// 8-bit RGBA pixels, row by row, fitting in `size` x `size` (aspect kept); none for a document
// of category Other, a file that cannot be read or drawn, or a size of 0. Never decodes more
// pixels than the preview needs: a huge picture or page is shrunk while it is read.
//
// A PDF page or a picture is drawn by the helper program pagewell-preview, which must lie beside
// this program's executable, in a process of its own with a time limit of a few seconds and a
// limit on its memory: a file that needs more (or a truncated picture) gives none, and so does
// asking `stop` to stop, which ends the helper at once. A text file is read only as far as its
// first lines, and is drawn here.
std::optional<PreviewImage> generate(const Source& source, category::Category category, std::uint32_t size,
                                     std::stop_token stop = {});

}  // namespace glimpse::generate
