/*
 * Turns pages into one PDF in three steps: pick the usable pages, compress their pictures in
 * parallel, then assemble the objects on the calling thread. Both entry points fill two lists in
 * step, the kept pages and pointers to their sources, so index k means the same page in both lists
 * and in the compressed pictures. The lists refer to the caller's pages without owning them, so
 * the input must stay unchanged until the call returns. The scan path makes its RGB copies inside
 * the workers and reports failures instead of giving a file.
 */
#include "media/pdf/build_pdf.hpp"

#include <algorithm>
#include <memory>
#include <string>
#include <string_view>

#include "concat.hpp"
#include "give_back.hpp"
#include "mapped_buffer.hpp"
#include "media/pdf/deflate.hpp"
#include "media/pdf/page_compression.hpp"
#include "page_content.hpp"

namespace media::pdf {

namespace {

// What the layout needs of a page that is kept.
struct KeptPage {
    // Counts the skipped pages too, so it can differ from the index in the kept list: if page 0 is
    // left out, page 1 is kept[0] but its picture is still /Im1.
    std::size_t position;  // in the input list; names the picture
    std::uint32_t width;
    std::uint32_t height;
    // A view into the caller's page, not a copy.
    std::string_view text;
};

// Besides its page's RGB copy, a worker holds its compressor's tables and a slice of the stream
// being copied out; a generous bound of both.
constexpr std::uint64_t kWorkerOverhead = std::uint64_t{2} << 20;

// Above the pages and the file, a save holds at most this many pages' worth of pixels while it
// converts and compresses them, whatever the number of cores: a document of hundreds of
// megabytes a page would otherwise need one more RGB copy of a page for every core.
constexpr std::uint64_t kPagesOfWorkingMemory = 2;

// The product of two 32-bit sizes fits in 64 bits, but three times that may not, so only the
// second multiplication is checked. A 10 x 10 page needs exactly 300 bytes; 299 or 301 leave it
// out.
bool usable(std::uint32_t width, std::uint32_t height, std::size_t rgb_length) {
    if (width == 0 || height == 0) return false;
    std::uint64_t pixels = std::uint64_t{width} * height;
    std::uint64_t bytes;
    if (__builtin_mul_overflow(pixels, std::uint64_t{3}, &bytes)) return false;
    return bytes == rgb_length;
}

std::string join(const std::vector<std::string>& parts) {
    std::string out;
    for (const auto& part : parts) {
        if (!out.empty()) out += ' ';
        out += part;
    }
    return out;
}

// Object numbers follow from the order of the calls: font 1, page tree 2, then picture, content
// and page object for each kept page, and the catalog last. One page gives picture 3, content 4,
// page 5 and catalog 6. pictures must hold one stream for each kept page, in the same order.
Bytes assemble(const std::vector<KeptPage>& kept, std::vector<Bytes> pictures) {
    PdfObjects objects;
    objects.reserve(3 + 3 * kept.size());
    std::size_t font = add_pdf_object(
        objects, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>");
    // Reserves the number with an empty body: each page names the tree as its parent, while the
    // tree can list its pages only after they have numbers.
    std::size_t tree = add_pdf_object(objects, Bytes{});

    std::vector<std::size_t> page_numbers;
    for (std::size_t k = 0; k < kept.size(); ++k) {
        const auto& page = kept[k];
        std::size_t image = add_pdf_stream_object(
            objects,
            concat({" /Type /XObject /Subtype /Image /Width ", std::to_string(page.width), " /Height ",
                    std::to_string(page.height),
                    " /ColorSpace /DeviceRGB /BitsPerComponent 8 /Filter /FlateDecode"}),
            pictures[k]);
        // The stream now lives in its object, so the separate copy goes before the next picture is
        // added.
        give_back(pictures[k]);

        std::string content = page_content(page.width, page.height, page.position, page.text);
        std::size_t contents = add_pdf_stream_object(
            objects, "", std::span(reinterpret_cast<const std::uint8_t*>(content.data()), content.size()));

        // The name after /Im must be the one page_content draws with, so both are made from
        // page.position.
        std::string resources =
            concat({"<< /Font << /F1 ", std::to_string(font), " 0 R >> /XObject << /Im",
                    std::to_string(page.position), " ", std::to_string(image), " 0 R >> >>"});
        page_numbers.push_back(add_pdf_object(
            objects, concat({"<< /Type /Page /Parent ", std::to_string(tree),
                             " 0 R /MediaBox [0 0 595 842] /Resources ", resources, " /Contents ",
                             std::to_string(contents), " 0 R >>"})));
    }

    std::string tree_body = concat({"<< /Type /Pages /Count ", std::to_string(page_numbers.size()),
                                    " /Kids [", join(pdf_object_refs(page_numbers)), "] >>"});
    // Numbers count from 1 and the list from 0, so object 2 is objects[1].
    objects[tree - 1] = Bytes(tree_body.begin(), tree_body.end());
    std::size_t catalog =
        add_pdf_object(objects, concat({"<< /Type /Catalog /Pages ", std::to_string(tree), " 0 R >>"}));
    return serialize_pdf(std::move(objects), catalog);
}

}  // namespace

Bytes build_pdf(const std::vector<PdfPage>& pages, PdfBuildOptions options) {
    std::vector<KeptPage> kept;
    std::vector<const PdfPage*> sources;
    for (std::size_t i = 0; i < pages.size(); ++i) {
        const auto& page = pages[i];
        if (!usable(page.width, page.height, page.rgb.size())) continue;
        kept.push_back({i, page.width, page.height, page.text});
        sources.push_back(&page);
    }
    // The compressor is looked up once, when the lambda is made, so all pictures of a build use
    // the same one even if another is installed meanwhile. Workers share the lists but only read
    // them.
    auto pictures = compress_pictures(kept.size(), picture_workers(options.threads, kept.size()),
                                      [&, compress = picture_compressor()](std::size_t k) {
                                          return compress(sources[k]->rgb);
                                      });
    return assemble(kept, std::move(pictures));
}

bool has_usable_page(const std::vector<RgbaPage>& scans) {
    return std::ranges::any_of(scans, [](const RgbaPage& scan) {
        return usable(scan.width, scan.height, rgb_length_of(scan));
    });
}

std::expected<Bytes, PdfFailure> build_pdf_from_scans(const std::vector<RgbaPage>& scans,
                                                      PdfBuildOptions options) {
    std::vector<KeptPage> kept;
    std::vector<const RgbaPage*> sources;
    for (std::size_t i = 0; i < scans.size(); ++i) {
        const auto& scan = scans[i];
        // A scan without a buffer has RGB length 0 and fails here, so the code below can use
        // scan->rgba without a null check.
        if (!usable(scan.width, scan.height, rgb_length_of(scan))) continue;
        std::string_view text = scan.text ? std::string_view(*scan.text) : std::string_view{};
        kept.push_back({i, scan.width, scan.height, text});
        sources.push_back(&scan);
    }
    if (kept.empty()) return std::unexpected(PdfFailure::NoUsablePage);
    // The two maxima are taken separately: the RGBA size sets the budget, the RGB size what one
    // worker holds.
    std::uint64_t largest_page = 0;
    std::uint64_t largest_rgb = 0;
    for (const RgbaPage* scan : sources) {
        largest_page = std::max<std::uint64_t>(largest_page, scan->rgba->size());
        largest_rgb = std::max<std::uint64_t>(largest_rgb, rgb_length_of(*scan));
    }
    // For a largest page of 4000 x 3000 pixels the budget is 2 x 48,000,000 bytes and a worker
    // needs 36,000,000 + 2,097,152, so two run at once even if eight were asked for.
    const unsigned workers = workers_within(picture_workers(options.threads, kept.size()),
                                            largest_rgb + kWorkerOverhead, kPagesOfWorkingMemory * largest_page);
    // The RGB copy lives for one call only and is unmapped before the worker takes its next page,
    // so there are never more copies than workers.
    auto convert_and_compress = [&, compress = picture_compressor()](std::size_t k) {
        const auto& scan = *sources[k];
        std::size_t pixels = std::size_t{scan.width} * scan.height;
        MappedBuffer rgb(pixels * 3);
        // The empty result is how a failed mapping reaches the check after compression, which
        // turns it into PictureNotCompressed.
        if (rgb.data() == nullptr) return Bytes{};
        rgba_to_rgb(scan.rgba->data(), pixels, rgb.data());
        return compress(std::span<const std::uint8_t>(rgb.data(), rgb.size()));
    };
    auto pictures = compress_pictures(kept.size(), workers, convert_and_compress);
    // An empty picture stream would save a page that shows nothing as if all were well.
    if (std::ranges::any_of(pictures, [](const Bytes& picture) { return picture.empty(); }))
        return std::unexpected(PdfFailure::PictureNotCompressed);
    return assemble(kept, std::move(pictures));
}

}  // namespace media::pdf
