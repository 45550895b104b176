#pragma once

// Files the tests make themselves.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace glimpse::testing {

class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path write(const std::string& name, const std::vector<std::uint8_t>& bytes) const;
    std::filesystem::path write(const std::string& name, const std::string& text) const;

private:
    std::filesystem::path path_;
};

// A picture of `width` x `height` with a dark square in its top-left quarter, saved by the
// image library in the format of `suffix` (".png", ".jpg", ...; options after '[' allowed).
std::vector<std::uint8_t> picture_file(int width, int height, const std::string& suffix, int bands = 3);

// A one-page PDF whose page is `width` x `height` points with a black square in its top-left
// quarter.
std::vector<std::uint8_t> pdf_file(int width, int height);

// A PNG whose header announces `width` x `height` pixels but which holds almost none.
std::vector<std::uint8_t> png_header_only(std::uint32_t width, std::uint32_t height);

}  // namespace glimpse::testing
