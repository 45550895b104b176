#pragma once

// Shared pieces of the background-job tests: a fake print service installed for one test, the
// message channel, temporary folders, and pages drawn by the tests themselves.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "hostops/printing/service.hpp"
#include "hostops/printing/testing/fake_service.hpp"
#include "model/message.hpp"
#include "pagewell/testing/temp_dir.hpp"
#include "vask_ui/channel.hpp"

namespace pagewell::jobs::testing {

namespace hp = hostops::printing;

using pagewell::testing::TempDir;

// Installs a service double for the test and puts the real one back afterwards.
template <typename Service = hp::testing::FakeService>
class WithService : public ::testing::Test {
protected:
    void SetUp() override { hp::install_service(service); }
    void TearDown() override { hp::install_service(nullptr); }
    std::shared_ptr<Service> service = std::make_shared<Service>();
};

// Every message the receiver holds now (the jobs under test have already returned).
std::vector<model::SurfaceMessage> drain(vask_ui::channel::Receiver<model::SurfaceMessage>& rx);

// Waits (polling, up to `limit`) for one value on a receiver.
template <typename T>
std::optional<T> wait_for(vask_ui::channel::Receiver<T>& rx, std::chrono::milliseconds limit = std::chrono::seconds(60)) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
        if (auto value = rx.try_take()) return value;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return std::nullopt;
}

// 8-bit RGBA pixels of `text` set dark on a white page of A4 shape, `height` pixels high.
struct RgbaPicture {
    std::vector<std::uint8_t> rgba;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};
RgbaPicture text_picture(const std::string& text, std::uint32_t height);

// An RGBA PNG file of the pixels (uncompressed deflate blocks; any reader takes it).
std::vector<std::uint8_t> encode_png(const std::vector<std::uint8_t>& rgba, std::uint32_t width, std::uint32_t height);

// A folder holding only an executable `tesseract` with the given shell body, to put first on
// PATH; the real engine is on the rest of PATH.
std::filesystem::path fake_engine(const TempDir& dir, const std::string& script_body);

// Sets PATH for the life of this object.
class ScopedPath {
public:
    explicit ScopedPath(const std::string& value);
    ~ScopedPath();
    ScopedPath(const ScopedPath&) = delete;
    ScopedPath& operator=(const ScopedPath&) = delete;

private:
    std::optional<std::string> saved_;
};

}  // namespace pagewell::jobs::testing
