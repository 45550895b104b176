// Runs one operation of the print and scan service against whatever print server and scanners
// the environment points at, and prints its answer as JSON. For developers.
//
//   hostops-probe queues | jobs | scanners | discover
//   hostops-probe add URI NAME | default QUEUE | pause QUEUE | resume QUEUE
//   hostops-probe cancel JOB_ID | retry JOB_ID
//   hostops-probe print QUEUE FILE [COPIES] [two-sided]
//   hostops-probe scan SCANNER_ID DPI color|gray|text flatbed|feeder|two-sided OUTPUT.png
//
// A failure prints {"error": text} and exits with status 1.

#include <charconv>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "hostops/printing/printing.hpp"
#include "probe_json.hpp"

namespace hp = hostops::printing;
using nlohmann::json;

namespace {

// Returns 1 so that callers can write "return fail(...)" and have the value travel through run()
// to become the exit status. The replace handler swaps invalid UTF-8 bytes for U+FFFD instead of
// throwing, which matters because main() also calls this from its catch block.
int fail(const std::string& text) {
    std::cout << json{{"error", text}}.dump(-1, ' ', false, json::error_handler_t::replace) << "\n";
    return 1;
}

// The element type T picks the to_json overload, so listing a new kind of record needs an overload
// in probe_json. An empty list is a success: it prints [] and returns 0.
template <typename T>
int list(const hp::Result<std::vector<T>>& r) {
    if (!r) return fail(r.error());
    json out = json::array();
    for (const auto& v : *r) out.push_back(hostops_probe::to_json(v));
    std::cout << out.dump(2, ' ', false, json::error_handler_t::replace) << "\n";
    return 0;
}

int status(const hp::Status& s) {
    if (!s) return fail(s.error());
    std::cout << json{{"ok", true}}.dump() << "\n";
    return 0;
}

// Accepts plain decimal digits that fill the whole string. "300" gives 300, while "300dpi" stops
// at the "d", so end falls short and the result is nullopt. An empty string, a minus sign or a
// value too large for unsigned also gives nullopt.
std::optional<unsigned> number(const std::string& s) {
    unsigned v = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc{} || end != s.data() + s.size()) return std::nullopt;
    return v;
}

int usage() { return fail("usage: hostops-probe queues|jobs|scanners|discover|add|default|pause|resume|cancel|retry|print|scan ..."); }

// The operation word is still a[0], so its five arguments make a size of 6. Settings are checked
// before scan_page() is called, so a mistyped word never starts a scan.
int scan(const std::vector<std::string>& a) {
    if (a.size() != 6) return usage();
    const auto dpi = number(a[2]);
    // The range check has to come before the cast to 16 bits, where 65536 would wrap to 0.
    if (!dpi || *dpi > 65535) return fail("bad resolution");
    hp::ScanSettings s;
    s.dpi = static_cast<std::uint16_t>(*dpi);
    if (a[3] == "color") s.color_mode = hp::ColorMode::Color;
    else if (a[3] == "gray") s.color_mode = hp::ColorMode::Grayscale;
    else if (a[3] == "text") s.color_mode = hp::ColorMode::Text;
    else return fail("mode is color, gray or text");
    if (a[4] == "flatbed") s.paper_source = hp::PaperSource::Flatbed;
    else if (a[4] == "feeder") s.paper_source = hp::PaperSource::Feeder;
    else if (a[4] == "two-sided") s.paper_source = hp::PaperSource::TwoSided;
    else return fail("source is flatbed, feeder or two-sided");
    const auto bytes = hp::scan_page(a[1], s);
    if (!bytes) return fail(bytes.error());
    // Opened only once the scan has succeeded, because trunc empties an existing file and a failed
    // scan should leave it alone.
    std::ofstream out(a[5], std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes->data()), static_cast<std::streamsize>(bytes->size()));
    // Closing flushes the buffered bytes, so the test below covers a failed open, write or final
    // flush together.
    out.close();
    if (!out) return fail("cannot write " + a[5]);
    std::cout << json{{"ok", true}, {"bytes", bytes->size()}, {"file", a[5]}}.dump() << "\n";
    return 0;
}

// Each branch tests the argument count before it indexes a. A known word with the wrong count
// matches no branch and ends at the final usage(), except scan, which checks its own count.
int run(const std::vector<std::string>& a) {
    if (a.empty()) return usage();
    const std::string& op = a[0];
    if (op == "queues" && a.size() == 1) return list(hp::queues());
    if (op == "jobs" && a.size() == 1) return list(hp::jobs());
    if (op == "scanners" && a.size() == 1) return list(hp::scanners());
    if (op == "discover" && a.size() == 1) return list(hp::discover_driverless());
    if (op == "add" && a.size() == 3) return status(hp::add_driverless(a[1], a[2]));
    if (op == "default" && a.size() == 2) return status(hp::set_default(a[1]));
    if (op == "pause" && a.size() == 2) return status(hp::set_enabled(a[1], false));
    if (op == "resume" && a.size() == 2) return status(hp::set_enabled(a[1], true));
    if (op == "cancel" && a.size() == 2) return status(hp::cancel_job(a[1]));
    if (op == "retry" && a.size() == 2) return status(hp::retry_job(a[1]));
    if (op == "print" && a.size() >= 3 && a.size() <= 5) {
        unsigned copies = 1;
        if (a.size() >= 4) {
            const auto n = number(a[3]);
            if (!n || *n > 65535) return fail("bad number of copies");
            copies = *n;
        }
        // The word counts only in fifth place, after the copies. "print office a.pdf two-sided"
        // has four elements, so "two-sided" is read as the number of copies and refused.
        const bool two_sided = a.size() == 5 && a[4] == "two-sided";
        if (a.size() == 5 && !two_sided) return usage();
        return status(hp::print_document(a[1], a[2], static_cast<std::uint16_t>(copies), two_sided));
    }
    if (op == "scan") return scan(a);
    return usage();
}

}  // namespace

int main(int argc, char** argv) {
    try {
        // Skips the program name, so a[0] is the operation and a bare call gives the empty vector
        // that run() answers with the usage text.
        return run(std::vector<std::string>(argv + 1, argv + argc));
    } catch (const std::exception& e) {
        // Only a text the JSON writer cannot encode gets here.
        return fail(std::string("cannot print the answer: ") + e.what());
    }
}
