#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>

#include "glimpse/category.hpp"
#include "hostops/printing/records.hpp"

namespace glimpse::detail {

// The first page of a PDF, or a picture, fitted into `size` x `size` while it is read.
std::optional<hostops::printing::PreviewImage> render_picture(const std::filesystem::path& path,
                                                              category::Category category, std::uint32_t size);

// The first lines of a text file, set in DejaVu Sans on a white page of A4 shape `size` high.
std::optional<hostops::printing::PreviewImage> render_text(const std::filesystem::path& path, std::uint32_t size);

}  // namespace glimpse::detail
