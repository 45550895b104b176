/*
 * Collects object bodies in a list and writes them out as a file: header, numbered objects,
 * cross-reference table, trailer. The number returned on adding a body is its place in that list,
 * so objects must not be removed or reordered once a number has been used in a reference.
 */
#include "media/pdf/pdf_objects.hpp"

#include <cstdio>
#include <cstring>

#include "concat.hpp"
#include "give_back.hpp"

namespace media::pdf {

namespace {

void append(Bytes& out, std::span<const std::uint8_t> bytes) {
    // An empty span may have a null pointer, which memcpy must not be given.
    if (bytes.empty()) return;
    std::size_t at = out.size();
    out.resize(at + bytes.size());
    std::memcpy(out.data() + at, bytes.data(), bytes.size());
}

void append(Bytes& out, std::string_view text) {
    append(out, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

// The header line, then a comment of four bytes above 127 that marks the file as binary.
constexpr std::string_view file_header = "%PDF-1.7\n\x25\xE2\xE3\xCF\xD3\n";

}  // namespace

std::size_t add_pdf_object(PdfObjects& objects, Bytes body) {
    objects.push_back(std::move(body));
    return objects.size();
}

std::size_t add_pdf_object(PdfObjects& objects, std::string_view body) {
    return add_pdf_object(objects, Bytes(body.begin(), body.end()));
}

std::size_t add_pdf_stream_object(PdfObjects& objects, std::string_view extra,
                                  std::span<const std::uint8_t> data) {
    // The length counts the data alone, not the line break that the tail puts before endstream.
    std::string head = concat({"<< /Length ", std::to_string(data.size()), extra, " >>\nstream\n"});
    constexpr std::string_view tail = "\nendstream";
    Bytes body;
    body.reserve(head.size() + data.size() + tail.size());
    append(body, head);
    append(body, data);
    append(body, tail);
    return add_pdf_object(objects, std::move(body));
}

Bytes serialize_pdf(PdfObjects objects, std::size_t root) {
    // The two pieces take 15 characters plus the digits of the number, so 32 is an upper bound in
    // practice.
    constexpr std::size_t framing = 32;  // "N 0 obj\n" and "\nendobj\n"
    constexpr std::size_t entry = 20;
    std::size_t total = file_header.size() + 128 + entry * (objects.size() + 1);
    for (const auto& body : objects) total += body.size() + framing;

    Bytes out;
    // Reserving the whole size first keeps the output from being moved as it grows, which would
    // hold two copies of it for a while.
    out.reserve(total);
    append(out, file_header);
    std::vector<std::size_t> offsets;
    offsets.reserve(objects.size());
    for (std::size_t k = 0; k < objects.size(); ++k) {
        // The offset must be taken before the object's header is written, since the table points
        // at the "N 0 obj" line.
        offsets.push_back(out.size());
        append(out, concat({std::to_string(k + 1), " 0 obj\n"}));
        append(out, objects[k]);
        give_back(objects[k]);
        append(out, "\nendobj\n");
    }

    std::size_t xref = out.size();
    append(out, concat({"xref\n0 ", std::to_string(objects.size() + 1), "\n"}));
    // Entry 0 heads the list of free objects and stands for no body, hence the size of
    // objects.size() + 1 here and in the trailer.
    append(out, "0000000000 65535 f \n");
    for (std::size_t offset : offsets) {
        // Every entry is exactly 20 bytes, including the space and line feed at its end; the extra
        // byte is for the terminator of snprintf, which is not copied.
        char line[entry + 1];
        std::snprintf(line, sizeof line, "%010zu 00000 n \n", offset);
        append(out, std::string_view(line, entry));
    }
    append(out, concat({"trailer\n<< /Size ", std::to_string(objects.size() + 1), " /Root ",
                        std::to_string(root), " 0 R >>\nstartxref\n", std::to_string(xref), "\n%%EOF\n"}));
    return out;
}

std::vector<std::string> pdf_object_refs(std::span<const std::size_t> numbers) {
    std::vector<std::string> refs;
    refs.reserve(numbers.size());
    for (std::size_t n : numbers) refs.push_back(concat({std::to_string(n), " 0 R"}));
    return refs;
}

}  // namespace media::pdf
