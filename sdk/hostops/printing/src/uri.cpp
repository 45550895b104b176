/*
 * Splits a URI into its parts with the CUPS parser, after turning away text that is too long or
 * holds a control character. The checks run on the text as given, before httpSeparateURI can undo
 * the percent-encoding.
 */
#include "uri.hpp"

#include <cups/http.h>

#include <array>

#include "names.hpp"

namespace hostops::printing::detail {
namespace {

// "%00" to "%1F" and "%7F", in either case.
bool has_encoded_control(std::string_view uri) {
    // Needs two characters after the percent sign, so a cut-off escape at the end is left to the
    // parser.
    for (std::size_t at = uri.find('%'); at != std::string_view::npos && at + 2 < uri.size();
         at = uri.find('%', at + 1)) {
        const char high = uri[at + 1];
        // Setting this bit makes F and f equal.
        const char low = static_cast<char>(uri[at + 2] | 0x20);
        // 0 or 1 as first digit covers 00 to 1F, so %0A is caught without looking at the A.
        if (high == '0' || high == '1') return true;
        if (high == '7' && low == 'f') return true;
    }
    return false;
}

}  // namespace

std::optional<UriParts> split_uri(std::string_view uri, Decoding decoding) {
    if (uri.size() > kMaxUriBytes || !free_of_controls(uri) || has_encoded_control(uri)) return std::nullopt;
    // Each part is at most as long as the whole, so none can be cut to fit.
    using Part = std::array<char, kMaxUriBytes + 1>;
    Part scheme{}, user{}, host{}, resource{};
    int port = 0;
    const std::string text(uri);
    if (httpSeparateURI(decoding == Decoding::All ? HTTP_URI_CODING_ALL : HTTP_URI_CODING_NONE, text.c_str(),
                        scheme.data(), static_cast<int>(scheme.size()), user.data(), static_cast<int>(user.size()),
                        host.data(), static_cast<int>(host.size()), &port, resource.data(),
                        static_cast<int>(resource.size())) < HTTP_URI_STATUS_OK) {
        return std::nullopt;
    }
    return UriParts{scheme.data(), user.data(), host.data(), port, resource.data()};
}

}  // namespace hostops::printing::detail
