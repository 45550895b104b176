#pragma once

// The one way this module takes a URI apart: the print server's own, a queue's device and what
// network discovery reports, all read by the print client library's rules.

#include <optional>
#include <string>
#include <string_view>

namespace hostops::printing::detail {

// An IPP URI may be no longer than this; a longer one is refused, never cut short.
inline constexpr std::size_t kMaxUriBytes = 1023;

struct UriParts {
    std::string scheme;
    std::string user;
    std::string host;  // an IPv6 literal without its brackets
    int port = 0;      // the scheme's usual one when the URI names none
    std::string resource;  // path and query, "/" when the URI has neither
};

// Whether the user, host and resource come back with their percent-encoding undone. A request
// sent to the resource of a URI we made ourselves takes it as we wrote it.
enum class Decoding { All, None };

// Nothing for what is not a URI with a scheme and a host, for one too long, and for one that
// holds a control character, raw or percent-encoded (a NUL would cut a part short unseen).
std::optional<UriParts> split_uri(std::string_view uri, Decoding decoding = Decoding::All);

}  // namespace hostops::printing::detail
