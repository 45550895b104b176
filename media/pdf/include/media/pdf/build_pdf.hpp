#pragma once

#include <expected>
#include <vector>

#include "media/pdf/pdf_objects.hpp"
#include "media/pdf/pdf_page.hpp"

namespace media::pdf {

struct PdfBuildOptions {
    unsigned threads = 0;  // workers compressing pictures; 0: one per core
};

// The complete PDF 1.7 file: one A4 page per usable page with its picture centred inside the
// margins and its text as an invisible layer. Pages of zero size or whose buffer does not hold
// exactly width x height pixels are left out. The bytes do not depend on the thread count.
Bytes build_pdf(const std::vector<PdfPage>& pages, PdfBuildOptions options = {});

// Why a document could not become a file.
enum class PdfFailure {
    NoUsablePage,          // not one page has a size and pixels that fill it
    PictureNotCompressed,  // a picture could not be compressed (out of memory, compressor failure)
};

// The file of a scanned document, as the save path writes it: the same bytes as
// build_pdf(pdf_pages_from_scans(scans)), without first making an RGB copy of every page (each
// worker converts one page at a time, just before compressing it). Unlike build_pdf it refuses
// to give a file that would not show the document: one without pages, or one with a picture
// left empty. However many workers are asked for, only as many convert at once as fit in twice
// the largest page's own size (two, for pages of one size), so the memory a save needs above the
// pages and the file does not grow with the number of cores.
std::expected<Bytes, PdfFailure> build_pdf_from_scans(const std::vector<RgbaPage>& scans,
                                                      PdfBuildOptions options = {});

// True when at least one of the pages would go into the file.
bool has_usable_page(const std::vector<RgbaPage>& scans);

}  // namespace media::pdf
