/*
 * Runs split_uri over a table of URIs, each with a decoding and either the parts it must give or
 * nothing when it must be refused. The parameterised test compares the result field by field, so a
 * part that is cut short or left encoded fails by itself. Small helpers build the expected parts
 * and the strings that sit exactly at the length limit.
 */
#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <string_view>

#include "uri.hpp"

namespace hostops::printing::detail {
namespace {

struct UriCase {
    // Becomes the suffix of the test's name, so it must be unique and hold only letters, digits or
    // underscores.
    const char* name;
    // A std::string rather than a C string, so that a case can hold a NUL byte.
    std::string uri;
    Decoding decoding;
    std::optional<UriParts> parts;  // nothing: refused
};
// GoogleTest finds this by argument-dependent lookup and prints the name; otherwise it would dump
// the bytes of the object.
void PrintTo(const UriCase& c, std::ostream* os) { *os << c.name; }

// The user comes last here so that most cases can omit it, although it is the second field of
// UriParts.
UriParts parts(std::string scheme, std::string host, int port, std::string resource, std::string user = "") {
    return UriParts{std::move(scheme), std::move(user), std::move(host), port, std::move(resource)};
}

// The longest URI taken: every byte of it reaches the parts.
std::string longest_resource() {
    std::string resource(kMaxUriBytes - std::string_view("ipp://h").size(), 'r');
    // The slash ends the host after "h"; without it the filler would be read as part of the host.
    resource.front() = '/';
    return resource;
}
const std::string kLongestResource = longest_resource();
// Longer than the 255 bytes of a DNS name, so a buffer sized for one would cut it.
const std::string kLongHost(300, 'h');

class SplitUri : public ::testing::TestWithParam<UriCase> {};

TEST_P(SplitUri, GivesEveryPartWholeOrRefuses) {
    const UriCase& c = GetParam();
    const std::optional<UriParts> got = split_uri(c.uri, c.decoding);
    // Catches both a wrong refusal and a wrong acceptance, and stops before an empty optional is
    // dereferenced below.
    ASSERT_EQ(got.has_value(), c.parts.has_value());
    if (!got) return;
    EXPECT_EQ(got->scheme, c.parts->scheme);
    EXPECT_EQ(got->user, c.parts->user);
    EXPECT_EQ(got->host, c.parts->host);
    EXPECT_EQ(got->port, c.parts->port);
    EXPECT_EQ(got->resource, c.parts->resource);
}

// Without a port, ipp and ipps expect 631 and dnssd expects 0. An IPv6 host loses its brackets,
// and its zone's %25 becomes a plain %, giving fe80::1%eth0. Control characters are refused both
// raw and encoded, and %00 is refused even under Decoding::None, which otherwise leaves %20 as it
// is. The length 23 in RawNul counts the NUL and the z after it, which a bare literal would lose.
// In "some%0Done" the escape is %0D, followed by "one".
INSTANTIATE_TEST_SUITE_P(
    Uris, SplitUri,
    ::testing::Values(
        UriCase{"IppsWithPort", "ipps://printer.local:8631/ipp/print", Decoding::All,
                parts("ipps", "printer.local", 8631, "/ipp/print")},
        UriCase{"IppWithoutPort", "ipp://printer.local/ipp/print", Decoding::All,
                parts("ipp", "printer.local", 631, "/ipp/print")},
        UriCase{"NoPathIsTheRoot", "ipps://printer.local", Decoding::All, parts("ipps", "printer.local", 631, "/")},
        UriCase{"Ipv6LiteralWithZone", "ipp://[fe80::1%25eth0]:8631/ipp/print", Decoding::All,
                parts("ipp", "fe80::1%eth0", 8631, "/ipp/print")},
        UriCase{"Ipv6Loopback", "ipp://[::1]/printers/x", Decoding::All, parts("ipp", "::1", 631, "/printers/x")},
        UriCase{"PercentEncodingUndone", "ipp://localhost/printers/My%20Printer", Decoding::All,
                parts("ipp", "localhost", 631, "/printers/My Printer")},
        UriCase{"PercentEncodingKept", "ipp://localhost/printers/My%20Printer", Decoding::None,
                parts("ipp", "localhost", 631, "/printers/My%20Printer")},
        UriCase{"ServiceNameWithSpaces", "dnssd://Office%20Laser._ipps._tcp.local/?uuid=1", Decoding::All,
                parts("dnssd", "Office Laser._ipps._tcp.local", 0, "/?uuid=1")},
        UriCase{"UserBeforeTheHost", "ipp://someone@printer.local/ipp", Decoding::All,
                parts("ipp", "printer.local", 631, "/ipp", "someone")},
        UriCase{"LongestTaken", "ipp://h" + kLongestResource, Decoding::All, parts("ipp", "h", 631, kLongestResource)},
        UriCase{"LongHostKeptWhole", "ipp://" + kLongHost + "/x", Decoding::All, parts("ipp", kLongHost, 631, "/x")},
        UriCase{"TooLong", "ipp://h" + kLongestResource + "r", Decoding::All, std::nullopt},
        UriCase{"NoScheme", "printer.local/ipp/print", Decoding::All, std::nullopt},
        UriCase{"Empty", "", Decoding::All, std::nullopt},
        UriCase{"PortOutOfRange", "ipp://printer.local:99999/ipp", Decoding::All, std::nullopt},
        UriCase{"UnclosedIpv6Literal", "ipp://[::1/ipp", Decoding::All, std::nullopt},
        UriCase{"BrokenPercentEncoding", "ipp://printer.local/a%zz", Decoding::All, std::nullopt},
        UriCase{"RawControlCharacter", "ipp://printer.local/a\x01z", Decoding::All, std::nullopt},
        UriCase{"RawNul", std::string("ipp://printer.local/a\0z", 23), Decoding::All, std::nullopt},
        UriCase{"EncodedControlCharacter", "ipp://printer.local/a%0Az", Decoding::All, std::nullopt},
        UriCase{"EncodedNulInResource", "ipp://printer.local/a%00z", Decoding::All, std::nullopt},
        UriCase{"EncodedNulKeptEncoded", "ipp://printer.local/a%00z", Decoding::None, std::nullopt},
        UriCase{"EncodedDeleteInHost", "ipp://print%7fer.local/ipp", Decoding::All, std::nullopt},
        UriCase{"EncodedControlInUser", "ipp://some%0Done@printer.local/ipp", Decoding::All, std::nullopt}),
    [](const ::testing::TestParamInfo<UriCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace hostops::printing::detail
