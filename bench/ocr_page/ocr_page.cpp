// ocr_page IMAGE LANGCODE
// Recognises one image file as the program does and prints one JSON object with the
// straightening angle, the word count, the time of each stage and the recognised text.
// ocr_page --prepare-only IMAGE
// Only prepares the page and writes the engine's input file, without running the engine, so
// that preparation can be timed many times: the angle, prepare_ms and tempfile_ms.
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "media/ocr/engine.hpp"
#include "media/ocr/prepare.hpp"
#include "media/ocr/recognize.hpp"
#include "media/ocr/temp_page.hpp"

namespace {

using Clock = std::chrono::steady_clock;

double ms_since(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

int fail(const std::string& message) {
    std::fprintf(stderr, "ocr_page: %s\n", message.c_str());
    return 1;
}

// Turns an error into the text after the program's name on stderr. Some kinds carry their own
// detail, in the message or the I/O error code; the others get a fixed sentence.
std::string describe(const media::ocr::OcrError& e) {
    using K = media::ocr::OcrErrorKind;
    switch (e.kind) {
        case K::Image: return "the prepared page could not be written: " + e.message;
        case K::ImageTooLarge: return "the page is too large";
        case K::InvalidLanguages: return "the language list is not valid";
        case K::EngineMissing: return "tesseract is not installed";
        case K::Engine: return e.message;
        case K::Io: return e.io.message();
    }
    return "unknown failure";
}

}  // namespace

int main(int argc, char** argv) {
    // Both forms take exactly two arguments, so one count serves for both and the first argument
    // decides which form it is.
    if (argc != 3) return fail("usage: ocr_page IMAGE LANGCODE | ocr_page --prepare-only IMAGE");
    const bool prepare_only = std::string(argv[1]) == "--prepare-only";
    const char* path = prepare_only ? argv[2] : argv[1];
    std::ifstream in(path, std::ios::binary);
    if (!in) return fail(std::string("cannot open ") + path);
    // Stream buffer iterators copy every byte, whitespace included, and the empty braces stand for
    // the end of the file. Reading is finished before the decode clock starts.
    const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
    // Stays empty with --prepare-only, which returns before the engine would need it.
    const std::string languages = prepare_only ? "" : argv[2];

    auto start = Clock::now();
    auto page = media::ocr::DecodedPage::from_encoded(bytes);
    if (!page) return fail("not a usable image: " + page.error().message);
    const double decode_ms = ms_since(start);

    start = Clock::now();
    auto prepared = media::ocr::prepare_for_ocr(*page);
    if (!prepared) return fail(describe(prepared.error()));
    const double prepare_ms = ms_since(start);

    start = Clock::now();
    // The engine is given only this file's path, so the object is kept in scope until the run is
    // over.
    auto file = media::ocr::TempPage::write(prepared->image);
    if (!file) return fail(describe(file.error()));
    const double tempfile_ms = ms_since(start);

    // The ordered variant prints the keys in the order they are added here.
    nlohmann::ordered_json out;
    // Null when preparation reports no angle, which keeps that apart from an angle of 0.
    out["angle"] = prepared->angle ? nlohmann::ordered_json(*prepared->angle) : nlohmann::ordered_json(nullptr);
    if (prepare_only) {
        // The size is that of the decoded page, not of the prepared image.
        out["width"] = page->width();
        out["height"] = page->height();
        out["prepare_ms"] = prepare_ms;
        out["tempfile_ms"] = tempfile_ms;
        std::printf("%s\n", out.dump().c_str());
        return 0;
    }

    start = Clock::now();
    auto result = media::ocr::run_ocr_engine(file->path(), languages);
    // Read before the result is checked, so it spans the engine call alone.
    const double engine_ms = ms_since(start);
    if (!result) return fail(describe(result.error()));

    out["words"] = result->words.size();
    out["width"] = page->width();
    out["height"] = page->height();
    out["decode_ms"] = decode_ms;
    out["prepare_ms"] = prepare_ms;
    out["tempfile_ms"] = tempfile_ms;
    out["engine_ms"] = engine_ms;
    out["text"] = media::ocr::recognized_text(*result);
    // Recognised text may hold bytes that are not valid UTF-8, on which dump would throw by
    // default; the replace handler writes a replacement character instead. The indent of -1 keeps
    // the object on one line.
    std::printf("%s\n", out.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace).c_str());
    return 0;
}
