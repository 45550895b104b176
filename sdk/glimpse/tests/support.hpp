#pragma once

// Files the tests make themselves.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "pagewell/testing/temp_dir.hpp"

namespace glimpse::testing {

using pagewell::testing::TempDir;

// A picture of `width` x `height` with a dark square in its top-left quarter, saved by the
// image library in the format of `suffix` (".png", ".jpg", ...; options after '[' allowed).
std::vector<std::uint8_t> picture_file(int width, int height, const std::string& suffix, int bands = 3);

// A one-page PDF whose page is `width` x `height` points with a black square in its top-left
// quarter.
std::vector<std::uint8_t> pdf_file(int width, int height);

// A PNG whose header announces `width` x `height` pixels but which holds almost none.
std::vector<std::uint8_t> png_header_only(std::uint32_t width, std::uint32_t height);

}  // namespace glimpse::testing
