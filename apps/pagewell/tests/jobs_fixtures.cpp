/*
 * Gives the job tests their inputs and surroundings: messages read from a channel, drawn text, PNG
 * files and a fake program on PATH. The PNG writer uses no compression library: encode_png stores
 * the pixels as they are inside a zlib stream, and chunk frames each part with its length and
 * checksum. fake_engine returns a folder that can be given to ScopedPath, which sets PATH until it
 * is destroyed.
 */
#include "jobs_fixtures.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <fstream>
#include <stdexcept>

#include "glimpse/generate.hpp"

namespace pagewell::jobs::testing {

// Does not wait: it takes what has arrived and stops at the first empty read, so the sending job
// must be finished before the call.
std::vector<model::SurfaceMessage> drain(vask_ui::channel::Receiver<model::SurfaceMessage>& rx) {
    std::vector<model::SurfaceMessage> out;
    while (auto message = rx.try_take()) out.push_back(std::move(*message));
    return out;
}

RgbaPicture text_picture(const std::string& text, std::uint32_t height) {
    TempDir dir;
    const auto file = dir.write("page.txt", text);
    auto image = glimpse::generate::generate(glimpse::generate::Source::file(file),
                                             glimpse::category::Category::PlainText, height);
    if (!image) throw std::runtime_error("the text page could not be drawn");
    // The pixels are copied into the result, so nothing depends on the image or the temporary
    // folder once they are destroyed here.
    return {*image->bytes, image->width, image->height};
}

namespace {

std::uint32_t crc32(const std::uint8_t* data, std::size_t size, std::uint32_t crc = 0) {
    static const auto table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t n = 0; n < 256; ++n) {
            std::uint32_t c = n;
            // Works from the lowest bit up, so the polynomial is in its bit-reversed form.
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    // Inverting on the way in and out lets a call continue from an earlier result passed as crc.
    // No data at all gives 0.
    crc = ~crc;
    for (std::size_t i = 0; i < size; ++i) crc = table[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
    return ~crc;
}

// Highest byte first, as PNG wants: 258 becomes 0, 0, 1, 2.
void put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(v >> shift));
}

void chunk(std::vector<std::uint8_t>& out, const char* type, const std::vector<std::uint8_t>& data) {
    // The length counts the data alone, while the checksum below covers the four type letters too.
    // IEND thus has length 0 but a checksum over four bytes.
    put32(out, static_cast<std::uint32_t>(data.size()));
    std::vector<std::uint8_t> body(type, type + 4);
    body.insert(body.end(), data.begin(), data.end());
    out.insert(out.end(), body.begin(), body.end());
    put32(out, crc32(body.data(), body.size()));
}

}  // namespace

std::vector<std::uint8_t> encode_png(const std::vector<std::uint8_t>& rgba, std::uint32_t width,
                                     std::uint32_t height) {
    std::vector<std::uint8_t> raw;  // each row: filter byte 0, then the pixels
    const std::size_t row = static_cast<std::size_t>(width) * 4;
    for (std::uint32_t y = 0; y < height; ++y) {
        raw.push_back(0);
        raw.insert(raw.end(), rgba.begin() + static_cast<std::ptrdiff_t>(y * row),
                   rgba.begin() + static_cast<std::ptrdiff_t>((y + 1) * row));
    }
    std::vector<std::uint8_t> z = {0x78, 0x01};
    std::size_t at = 0;
    // Runs at least once, so a picture with no rows still gets the final block that a valid stream
    // needs.
    do {
        // A stored block has a 16-bit length. A 100 by 200 picture makes 200 * 401 = 80200 bytes,
        // split into 65535 and 14665.
        const std::size_t n = std::min<std::size_t>(65535, raw.size() - at);
        const bool last = at + n == raw.size();
        z.push_back(last ? 1 : 0);
        // Low byte first, then the same length inverted: 5 gives 05 00 FA FF.
        z.push_back(static_cast<std::uint8_t>(n));
        z.push_back(static_cast<std::uint8_t>(n >> 8));
        z.push_back(static_cast<std::uint8_t>(~n));
        z.push_back(static_cast<std::uint8_t>(~n >> 8));
        z.insert(z.end(), raw.begin() + static_cast<std::ptrdiff_t>(at), raw.begin() + static_cast<std::ptrdiff_t>(at + n));
        at += n;
    } while (at < raw.size());
    // Adler-32 over the unpacked bytes, filter bytes included. Unlike the block lengths it is
    // stored highest byte first.
    std::uint32_t a = 1, b = 0;
    for (std::uint8_t v : raw) {
        a = (a + v) % 65521;
        b = (b + a) % 65521;
    }
    put32(z, (b << 16) | a);

    std::vector<std::uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<std::uint8_t> header;
    put32(header, width);
    put32(header, height);
    header.insert(header.end(), {8, 6, 0, 0, 0});  // 8-bit RGBA, no interlace
    chunk(out, "IHDR", header);
    chunk(out, "IDAT", z);
    chunk(out, "IEND", {});
    return out;
}

std::filesystem::path fake_engine(const TempDir& dir, const std::string& script_body) {
    const auto bin = dir.path() / "bin";
    std::filesystem::create_directories(bin);
    const auto script = bin / "tesseract";
    {
        // The inner scope closes the script before it can be run; Linux refuses to execute a file
        // that is still open for writing.
        std::ofstream out(script);
        out << "#!/bin/sh\n" << script_body << "\n";
    }
    ::chmod(script.c_str(), 0700);
    return bin;
}

ScopedPath::ScopedPath(const std::string& value) {
    // Copied before setenv, which may invalidate the pointer. An unset PATH leaves saved_ empty,
    // so the destructor removes the variable instead of setting it to an empty text.
    if (const char* old = std::getenv("PATH")) saved_ = old;
    ::setenv("PATH", value.c_str(), 1);
}

ScopedPath::~ScopedPath() {
    if (saved_) ::setenv("PATH", saved_->c_str(), 1);
    else ::unsetenv("PATH");
}

}  // namespace pagewell::jobs::testing

// Text pages are drawn through the font library, whose lookups keep caches for the life of the
// process; the leak checker of sanitizer builds is told so here, since these tests draw them.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
