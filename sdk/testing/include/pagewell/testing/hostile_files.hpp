#pragma once

// Documents made to cost a reader far more than their size on disk. Each is built in a moment
// and takes little room: the big ones are sparse or compress a repeated pattern.

#include <cstdint>
#include <filesystem>
#include <string>

namespace pagewell::testing {

// A one-page PDF whose compressed drawing unpacks to about `unpacked_bytes` of fill operations.
void write_expanding_pdf(const std::filesystem::path& file, std::uint64_t unpacked_bytes);

// `head` followed by zeros up to `size` bytes; the zeros are a hole in the file.
void write_sparse_file(const std::filesystem::path& file, const std::string& head, std::uint64_t size);

// A valid, fully transparent 16-bit RGBA PNG of `side` x `side` pixels.
void write_deep_png(const std::filesystem::path& file, std::uint32_t side);

}  // namespace pagewell::testing
