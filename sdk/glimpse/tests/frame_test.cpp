/*
 * Sends a small picture through a real pipe with write_frame, then hands the collected bytes to
 * read_frame, first intact and then with one thing wrong at a time. Each damaged frame must give
 * no picture.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include "frame.hpp"

namespace glimpse::detail {
namespace {

// The whole frame is written before anything is read, so it must fit in the pipe's buffer (64 KiB
// by default on Linux); a larger one would block for good. The 30 x 20 frame takes 2412 bytes.
std::vector<std::uint8_t> frame_of(std::uint32_t width, std::uint32_t height) {
    hostops::printing::PreviewImage image{
        std::make_shared<const std::vector<std::uint8_t>>(std::size_t{width} * height * 4, 7), width, height};
    int fds[2];
    EXPECT_EQ(::pipe(fds), 0);
    EXPECT_TRUE(write_frame(fds[1], image));
    ::close(fds[1]);
    std::vector<std::uint8_t> bytes;
    std::uint8_t buffer[4096];
    // Ends when read gives 0, which needs the write end closed first.
    for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) > 0;) bytes.insert(bytes.end(), buffer, buffer + n);
    ::close(fds[0]);
    return bytes;
}

// What the helper writes is read as a picture only when it is exactly one frame that fits.
TEST(HelperFrame, OnlyAWholeFrameThatFitsIsAPicture) {
    const auto good = frame_of(30, 20);
    // The limit for 30 is 12 + 3600 bytes; ten missing rows of 120 leave 2412.
    ASSERT_EQ(good.size(), max_frame_bytes(30) - 10 * 30 * 4);
    auto picture = read_frame(good, 30);
    ASSERT_TRUE(picture.has_value());
    EXPECT_EQ(picture->width, 30u);
    EXPECT_EQ(picture->height, 20u);
    EXPECT_EQ(*picture->bytes, std::vector<std::uint8_t>(30 * 20 * 4, 7));

    struct Case {
        const char* label;
        std::vector<std::uint8_t> bytes;
        std::uint32_t size;
    };
    auto changed = [&good](std::size_t at, std::uint8_t value) {
        auto bytes = good;
        bytes[at] = value;
        return bytes;
    };
    auto longer = good;
    longer.push_back(0);
    // Offsets 4 and 8 are the low bytes of width and height. The last case allows 300, so its
    // height of 200 passes the side check and only the length can refuse it.
    const std::vector<Case> cases = {
        {"nothing", {}, 30},
        {"header only", std::vector<std::uint8_t>(good.begin(), good.begin() + frame_header_bytes), 30},
        {"a pixel short", std::vector<std::uint8_t>(good.begin(), good.end() - 4), 30},
        {"a byte more", longer, 30},
        {"another magic", changed(0, 'X'), 30},
        {"wider than the preview", good, 29},
        {"no width", changed(4, 0), 30},
        {"a height beyond what came", changed(8, 200), 300},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_FALSE(read_frame(c.bytes, c.size).has_value());
    }
}

}  // namespace
}  // namespace glimpse::detail
