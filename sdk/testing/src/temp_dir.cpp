/*
 * Makes a uniquely named folder in the system's temporary directory, writes test files into it,
 * and removes it with its contents when the object goes.
 */
#include "pagewell/testing/temp_dir.hpp"

#include <stdlib.h>

#include <cctype>
#include <fstream>
#include <stdexcept>
#include <system_error>

namespace pagewell::testing {

TempDir::TempDir(std::string_view label) {
    std::string name = "pagewell-";
    // The label must stay a single path component, so other characters become dashes: a b/c gives
    // pagewell-a-b-c. The cast is needed because isalnum is undefined for negative char values.
    for (const char c : label) name += std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_' ? c : '-';
    std::string pattern = (std::filesystem::temp_directory_path() / (name + "-XXXXXX")).string();
    // mkdtemp replaces the six X in place, so pattern holds the folder's real path afterwards.
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}

TempDir::~TempDir() {
    std::error_code ignored;
    // A test may have taken its own permissions away; give them back so the folder can go.
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all, ignored);
    std::filesystem::remove_all(path_, ignored);
}

std::filesystem::path TempDir::write(const std::string& name, const std::vector<std::uint8_t>& bytes) const {
    const auto file = path_ / name;
    std::ofstream out(file, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return file;
}

std::filesystem::path TempDir::write(const std::string& name, const std::string& text) const {
    return write(name, std::vector<std::uint8_t>(text.begin(), text.end()));
}

}  // namespace pagewell::testing
