#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "media/pdf/pdf_page.hpp"
#include "pagewell/testing/temp_dir.hpp"

namespace media::pdf::testing {

using pagewell::testing::TempDir;

struct ToolResult {
    int exit_code = -1;  // -1 when the program could not be started or did not exit normally
    std::string output;  // standard output and standard error together
};

// Runs a program found on PATH with these arguments, no shell involved.
ToolResult run_tool(const std::vector<std::string>& argv);

void write_file(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes);
std::vector<std::uint8_t> read_file(const std::filesystem::path& path);

// Inflates a zlib stream; empty on any error.
std::vector<std::uint8_t> inflate_zlib(const std::vector<std::uint8_t>& stream, std::size_t expected);

std::string as_text(const std::vector<std::uint8_t>& bytes);

// A page whose pixels follow a fixed pattern seeded by seed.
PdfPage patterned_page(std::uint32_t width, std::uint32_t height, unsigned seed, std::string text = {});

// Splits at white space.
std::vector<std::string> words_of(std::string_view text);

}  // namespace media::pdf::testing

namespace media::pdf::testing {

// The file as the reader sees it through its cross-reference table.
struct ParsedPdf {
    std::size_t xref_offset = 0;
    std::vector<std::string> entries;     // each entry line, with its line feed
    std::vector<std::size_t> offsets;     // of objects 1..n
    std::string trailer;                  // from "trailer" to the end
};

ParsedPdf parse_pdf(const std::string& file);

// The body of object number (from 1): between its header line and "\nendobj\n".
std::string object_body(const std::string& file, std::size_t number);

// The data of a stream body.
std::string stream_data(const std::string& body);

}  // namespace media::pdf::testing
