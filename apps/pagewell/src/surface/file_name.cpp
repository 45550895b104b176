#include "surface/file_name.hpp"

namespace pagewell::surface {

bool valid_utf8(std::string_view bytes) {
    std::size_t i = 0;
    while (i < bytes.size()) {
        const auto lead = static_cast<unsigned char>(bytes[i]);
        std::size_t length = 0;
        char32_t value = 0;
        if (lead < 0x80) {
            ++i;
            continue;
        } else if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
            value = lead & 0x1F;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            value = lead & 0x0F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            value = lead & 0x07;
        } else {
            return false;
        }
        if (bytes.size() - i < length) return false;
        for (std::size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(bytes[i + k]);
            if ((next & 0xC0) != 0x80) return false;
            value = (value << 6) | (next & 0x3F);
        }
        if ((length == 3 && value < 0x800) || (length == 4 && value < 0x10000) || value > 0x10FFFF ||
            (value >= 0xD800 && value <= 0xDFFF))
            return false;
        i += length;
    }
    return true;
}

std::optional<std::string> utf8_file_name(const std::filesystem::path& path) {
    std::string name = path.filename().native();
    if (!valid_utf8(name)) return std::nullopt;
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
