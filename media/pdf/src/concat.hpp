#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace media::pdf {

// Joins the pieces into one text with a single allocation.
inline std::string concat(std::initializer_list<std::string_view> pieces) {
    std::size_t length = 0;
    for (auto piece : pieces) length += piece.size();
    std::string out;
    out.reserve(length);
    for (auto piece : pieces) out.append(piece);
    return out;
}

}  // namespace media::pdf
