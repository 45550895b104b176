// ocr_leptonica IMAGE
// The yardstick that page preparation is measured against: the same page prepared with
// Leptonica, the imaging library the OCR engine itself is built on. 8-bit luminance, a 1-bit
// copy, the skew search on it, and an area-map rotation of the grey page by the angle found.
// Prints one JSON object with the time of each step; decoding the file is not counted.
#include <leptonica/allheaders.h>

#include <chrono>
#include <cstdio>
#include <memory>

namespace {

using Clock = std::chrono::steady_clock;

double ms_since(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

struct PixFree {
    void operator()(PIX* pix) const { pixDestroy(&pix); }
};
using OwnedPix = std::unique_ptr<PIX, PixFree>;

int fail(const char* message) {
    std::fprintf(stderr, "ocr_leptonica: %s\n", message);
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) return fail("usage: ocr_leptonica IMAGE");
    setMsgSeverity(L_SEVERITY_ERROR);
    OwnedPix page(pixRead(argv[1]));
    if (!page) return fail("the image could not be read");

    auto start = Clock::now();
    OwnedPix gray(pixGetDepth(page.get()) == 32 ? pixConvertRGBToLuminance(page.get()) : pixConvertTo8(page.get(), 0));
    if (!gray) return fail("no luminance");
    const double gray_ms = ms_since(start);

    start = Clock::now();
    OwnedPix binary(pixConvertTo1(gray.get(), 130));
    if (!binary) return fail("no 1-bit copy");
    const double binary_ms = ms_since(start);

    start = Clock::now();
    l_float32 angle = 0;
    l_float32 confidence = 0;
    if (pixFindSkew(binary.get(), &angle, &confidence) != 0) return fail("no skew estimate");
    const double skew_ms = ms_since(start);

    start = Clock::now();
    constexpr double radians_per_degree = 3.14159265358979323846 / 180.0;
    OwnedPix turned(pixRotate(gray.get(), static_cast<l_float32>(angle * radians_per_degree), L_ROTATE_AREA_MAP,
                         L_BRING_IN_WHITE, 0, 0));
    if (!turned) return fail("no rotation");
    const double rotate_ms = ms_since(start);

    std::printf(
        "{\"angle\":%.3f,\"confidence\":%.2f,\"width\":%d,\"height\":%d,\"gray_ms\":%.3f,\"binary_ms\":%.3f,"
        "\"skew_ms\":%.3f,\"rotate_ms\":%.3f,\"total_ms\":%.3f}\n",
        angle, confidence, pixGetWidth(page.get()), pixGetHeight(page.get()), gray_ms, binary_ms, skew_ms,
        rotate_ms, gray_ms + binary_ms + skew_ms + rotate_ms);
    return 0;
}
