/*
 * Helpers for the PDF tests: some start external programs, move bytes to and from disk, inflate
 * streams and build repeatable page images, the others read a finished PDF back through its
 * cross-reference table. object_body uses parse_pdf to find an object by its recorded offset, and
 * stream_data cuts the raw data out of a body that object_body returned. The scanning relies on an
 * exact byte layout, such as 20-byte table entries and a single line feed after startxref, so it
 * is no general PDF reader.
 */
#include "test_support.hpp"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>

extern char** environ;

namespace media::pdf::testing {

ToolResult run_tool(const std::vector<std::string>& argv) {
    ToolResult result;
    int fds[2];
    if (::pipe(fds) != 0) return result;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 2);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_addclose(&actions, fds[1]);
    // The pointers borrow from argv, which must name at least the program, because args[0] is what
    // gets looked up on PATH.
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid;
    int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    if (rc != 0) {
        ::close(fds[0]);
        return result;
    }
    char buffer[65536];
    // Read to end of file before waiting: a child that fills the pipe would block for ever if the
    // parent waited first. End of file comes only once the parent's own write end is closed too.
    for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) > 0;) result.output.append(buffer, n);
    ::close(fds[0]);
    int status = 0;
    if (::waitpid(pid, &status, 0) == pid && WIFEXITED(status)) result.exit_code = WEXITSTATUS(status);
    return result;
}

void write_file(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::vector<std::uint8_t> read_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

std::vector<std::uint8_t> inflate_zlib(const std::vector<std::uint8_t>& stream, std::size_t expected) {
    // The spare byte exposes a stream one byte too long, which then comes back with expected + 1
    // bytes; anything longer does not fit and gives an empty result.
    std::vector<std::uint8_t> out(expected + 1);
    uLongf length = out.size();
    if (::uncompress(out.data(), &length, stream.data(), stream.size()) != Z_OK) return {};
    out.resize(length);
    return out;
}

std::string as_text(const std::vector<std::uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

PdfPage patterned_page(std::uint32_t width, std::uint32_t height, unsigned seed, std::string text) {
    PdfPage page;
    page.width = width;
    page.height = height;
    page.text = std::move(text);
    page.rgb.resize(std::size_t{width} * height * 3);
    std::uint32_t state = seed * 2654435761u + 1;
    for (std::size_t k = 0; k < page.rgb.size(); ++k) {
        // Smooth gradients with a little noise: compressible, but not trivially.
        state = state * 1664525u + 1013904223u;
        // The sum wraps at 256 and the top three bits of state add 0 to 7. With seed 0, the pixel
        // at column 5, row 2 gets 5 + 2 * 1 = 7 plus noise.
        page.rgb[k] = static_cast<std::uint8_t>((k / 3 % width) + (k / 3 / width) * (seed + 1) + (state >> 29));
    }
    return page;
}

std::vector<std::string> words_of(std::string_view text) {
    std::vector<std::string> words;
    std::istringstream in{std::string(text)};
    for (std::string w; in >> w;) words.push_back(w);
    return words;
}

}  // namespace media::pdf::testing

namespace media::pdf::testing {

ParsedPdf parse_pdf(const std::string& file) {
    ParsedPdf pdf;
    auto at = file.rfind("startxref\n");
    if (at == std::string::npos) return pdf;
    pdf.xref_offset = std::stoul(file.substr(at + 10));
    std::size_t pos = pdf.xref_offset;
    if (file.compare(pos, 7, "xref\n0 ") != 0) return pdf;
    pos += 7;
    std::size_t count = std::stoul(file.substr(pos));
    pos = file.find('\n', pos) + 1;
    for (std::size_t k = 0; k < count && pos + 20 <= file.size(); ++k, pos += 20) {
        pdf.entries.push_back(file.substr(pos, 20));
        // Entry 0 belongs to object 0 and is left out here, so offsets[n - 1] is the offset of
        // object n, while entries keeps all the lines.
        if (k > 0) pdf.offsets.push_back(std::stoul(file.substr(pos, 10)));
    }
    pdf.trailer = file.substr(pos);
    return pdf;
}

std::string object_body(const std::string& file, std::size_t number) {
    auto pdf = parse_pdf(file);
    if (number == 0 || number > pdf.offsets.size()) return {};
    std::size_t start = file.find('\n', pdf.offsets[number - 1]) + 1;
    std::size_t end = file.find("\nendobj\n", start);
    // Stream data may hold "\nendobj\n" by chance; the stream's own length settles it.
    if (auto length_at = file.find("/Length ", start); length_at != std::string::npos && length_at < end) {
        std::size_t length = std::stoul(file.substr(length_at + 8));
        std::size_t data = file.find(">>\nstream\n", start) + 10;
        // Both marks are ten bytes long, ">>\nstream\n" before the data and "\nendstream" after
        // it, so the body keeps its endstream keyword.
        end = data + length + 10;  // "\nendstream"
    }
    return file.substr(start, end - start);
}

std::string stream_data(const std::string& body) {
    auto length_at = body.find("/Length ");
    if (length_at == std::string::npos) return {};
    std::size_t length = std::stoul(body.substr(length_at + 8));
    std::size_t data = body.find(">>\nstream\n") + 10;
    return body.substr(data, length);
}

}  // namespace media::pdf::testing
