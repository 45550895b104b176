#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace media::pdf {

using Bytes = std::vector<std::uint8_t>;

// Object bodies in file order; an object's number is its position counted from 1. Bodies carry
// neither the object header nor the endobj framing.
using PdfObjects = std::vector<Bytes>;

// Appends a body; returns its object number.
std::size_t add_pdf_object(PdfObjects& objects, Bytes body);
std::size_t add_pdf_object(PdfObjects& objects, std::string_view body);

// Appends a stream object; extra is dictionary text after the length, starting with its own
// space when not empty. Returns its object number.
std::size_t add_pdf_stream_object(PdfObjects& objects, std::string_view extra,
                                  std::span<const std::uint8_t> data);

// The whole file with root as the catalog. Takes the list so that each body can be released as
// soon as it has been copied out.
Bytes serialize_pdf(PdfObjects objects, std::size_t root);

// "N 0 R" for each number, in order.
std::vector<std::string> pdf_object_refs(std::span<const std::size_t> numbers);

}  // namespace media::pdf
