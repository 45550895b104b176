#pragma once

// Puts a watching PNG encoder and picture compressor in place of the real ones for one test.
// Each records the thread it runs on, and, while the gate is held, waits there until the test
// lets it go: the test can act while an edit or a save is under way, and see where the work ran.

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <thread>
#include <vector>

#include "jobs/page_edit.hpp"
#include "media/pdf/deflate.hpp"

namespace pagewell::testing {

class HeldWork {
public:
    // `held`: whether the work waits at the gate from the start.
    explicit HeldWork(bool held = true) {
        State& s = state();
        std::lock_guard lock(s.mutex);
        s.held = held;
        s.threads.clear();
        encoder_before_ = jobs::install_png_encoder(&watched_encode);
        compressor_before_ = media::pdf::install_picture_compressor(&watched_compress);
    }
    ~HeldWork() {
        release();
        jobs::install_png_encoder(encoder_before_);
        media::pdf::install_picture_compressor(compressor_before_);
    }
    HeldWork(const HeldWork&) = delete;
    HeldWork& operator=(const HeldWork&) = delete;

    // Lets every waiting and later piece of work go on.
    void release() {
        State& s = state();
        std::lock_guard lock(s.mutex);
        s.held = false;
        s.changed.notify_all();
    }
    // Holds the work that comes after this call.
    void hold() {
        State& s = state();
        std::lock_guard lock(s.mutex);
        s.held = true;
    }
    // Waits until `count` pieces of work have reached the gate; false when they did not in time.
    bool wait_for_arrivals(std::size_t count) {
        State& s = state();
        std::unique_lock lock(s.mutex);
        return s.changed.wait_for(lock, std::chrono::seconds(20), [&] { return s.threads.size() >= count; });
    }
    // The threads the work ran on, in order of arrival.
    std::vector<std::thread::id> threads() {
        State& s = state();
        std::lock_guard lock(s.mutex);
        return s.threads;
    }

private:
    struct State {
        std::mutex mutex;
        std::condition_variable changed;
        bool held = false;
        std::vector<std::thread::id> threads;
    };
    static State& state() {
        static State s;
        return s;
    }
    static void arrive() {
        State& s = state();
        std::unique_lock lock(s.mutex);
        s.threads.push_back(std::this_thread::get_id());
        s.changed.notify_all();
        s.changed.wait(lock, [&] { return !s.held; });
    }
    static std::expected<model::SharedBytes, std::string> watched_encode(const jobs::Picture& picture) {
        arrive();
        return jobs::encode_png(picture);
    }
    static std::vector<std::uint8_t> watched_compress(std::span<const std::uint8_t> bytes) {
        arrive();
        return media::pdf::deflate_zlib(bytes);
    }

    jobs::PngEncoder encoder_before_;
    media::pdf::PictureCompressor compressor_before_;
};

}  // namespace pagewell::testing
