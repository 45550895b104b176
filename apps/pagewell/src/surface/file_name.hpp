#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace pagewell::surface {

// The path's file name when its bytes are valid UTF-8; people see it in notices.
std::optional<std::string> utf8_file_name(const std::filesystem::path& path);

// The path with ".{extension}" appended when its file name has no dot other than a leading one.
std::filesystem::path with_default_extension(std::filesystem::path path, std::string_view extension);

}  // namespace pagewell::surface
