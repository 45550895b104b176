/*
 * Checks the layer that numbers objects, wraps streams and writes the final file. Bodies are added
 * in order, their numbers start at 1, and the serializer frames them and records where each
 * begins. The last test reads the file back and compares every recorded offset with the bytes
 * found there.
 */
#include <gtest/gtest.h>

#include <string>

#include "concat.hpp"
#include "media/pdf/pdf_objects.hpp"
#include "test_support.hpp"

namespace media::pdf {
namespace {

using testing::as_text;
using testing::parse_pdf;

Bytes bytes_of(std::string_view text) { return Bytes(text.begin(), text.end()); }

// The length is that of the data, 4 for "ab\nc", because the line feed before endstream is only a
// separator.
TEST(PdfObjects, StreamBodyCountsTheDataButNotItsClosingLineFeed) {
    PdfObjects objects;
    EXPECT_EQ(add_pdf_object(objects, "<< >>"), 1u);
    EXPECT_EQ(add_pdf_stream_object(objects, " /Type /X", bytes_of("ab\nc")), 2u);
    EXPECT_EQ(add_pdf_stream_object(objects, "", Bytes{}), 3u);
    EXPECT_EQ(as_text(objects[1]), "<< /Length 4 /Type /X >>\nstream\nab\nc\nendstream");
    EXPECT_EQ(as_text(objects[2]), "<< /Length 0 >>\nstream\n\nendstream");
}

TEST(PdfObjects, RefsFollowTheNumbers) {
    std::vector<std::size_t> numbers{5, 8, 11};
    EXPECT_EQ(pdf_object_refs(numbers), (std::vector<std::string>{"5 0 R", "8 0 R", "11 0 R"}));
    EXPECT_TRUE(pdf_object_refs({}).empty());
}

TEST(PdfObjects, SerializedFileHasHeaderFramingAndAnExactCrossReference) {
    PdfObjects objects;
    add_pdf_object(objects, "<< /A 1 >>");
    // Binary data that looks like framing must not disturb the offsets.
    add_pdf_stream_object(objects, "", bytes_of("\nendobj\n2 0 obj\n\xff\x00"));
    // Bodies of 2 to 335 bytes give the offsets uneven steps.
    for (int k = 0; k < 10; ++k) add_pdf_object(objects, concat({"[", std::string(k * 37, 'x'), "]"}));
    add_pdf_object(objects, "<< /Type /Catalog >>");
    // Copied first, since the objects are moved into the serializer.
    auto expected_bodies = objects;
    std::string file = as_text(serialize_pdf(std::move(objects), 13));

    ASSERT_EQ(file.substr(0, 15), std::string("%PDF-1.7\n\x25\xE2\xE3\xCF\xD3\n"));
    auto pdf = parse_pdf(file);
    ASSERT_EQ(pdf.entries.size(), 14u);
    // Entry 0 stands for no object; it heads the list of free entries.
    EXPECT_EQ(pdf.entries[0], "0000000000 65535 f \n");
    for (std::size_t k = 1; k < pdf.entries.size(); ++k) {
        // Readers find an entry by multiplying, so each must be exactly 20 bytes long.
        ASSERT_EQ(pdf.entries[k].size(), 20u);
        EXPECT_EQ(pdf.entries[k].substr(10), " 00000 n \n");
        // Entries include number 0 but offsets do not, hence k - 1.
        std::size_t offset = pdf.offsets[k - 1];
        std::string header = concat({std::to_string(k), " 0 obj\n"});
        ASSERT_EQ(file.compare(offset, header.size(), header), 0) << "object " << k;
        std::string framed = concat({header, as_text(expected_bodies[k - 1]), "\nendobj\n"});
        EXPECT_EQ(file.compare(offset, framed.size(), framed), 0) << "object " << k;
    }
    EXPECT_EQ(file.compare(pdf.xref_offset, 5, "xref\n"), 0);
    // The 13 objects and the free entry make 14.
    EXPECT_EQ(file.substr(pdf.xref_offset, 12), "xref\n0 14\n00");
    EXPECT_EQ(pdf.trailer, concat({"trailer\n<< /Size 14 /Root 13 0 R >>\nstartxref\n",
                                   std::to_string(pdf.xref_offset), "\n%%EOF\n"}));
}

}  // namespace
}  // namespace media::pdf
