#pragma once

#include <vector>

#include "pdf/pdf_objects.hpp"
#include "pdf/pdf_page.hpp"
#include "surface/scanned_page.hpp"

namespace pagewell::pdf {

struct PdfBuildOptions {
    unsigned threads = 0;  // workers compressing pictures; 0: one per core
};

// The complete PDF 1.7 file: one A4 page per usable page with its picture centred inside the
// margins and its text as an invisible layer. Pages of zero size or whose buffer does not hold
// exactly width x height pixels are left out. The bytes do not depend on the thread count.
Bytes build_pdf(const std::vector<PdfPage>& pages, PdfBuildOptions options = {});

// The same bytes as build_pdf(pdf_pages_from_scans(scans)), without first making an RGB copy of
// every page: each worker converts one page at a time, just before compressing it.
Bytes build_pdf_from_scans(const std::vector<surface::ScannedPage>& scans,
                           PdfBuildOptions options = {});

}  // namespace pagewell::pdf
