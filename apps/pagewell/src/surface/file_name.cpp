#include "surface/file_name.hpp"

#include "screens/unicode_text.hpp"

namespace pagewell::surface {

std::optional<std::string> utf8_file_name(const std::filesystem::path& path) {
    std::string name = path.filename().native();
    if (!screens::valid_utf8(name)) return std::nullopt;
    return name;
}

std::filesystem::path with_default_extension(std::filesystem::path path, std::string_view extension) {
    const std::string name = path.filename().native();
    // A dot anywhere but at the start marks an extension, even an empty one after a final dot.
    if (name.find('.', 1) != std::string::npos) return path;
    path += ".";
    path += std::string(extension);
    return path;
}

}  // namespace pagewell::surface
