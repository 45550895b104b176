#pragma once

// Splits [0, count) into contiguous parts worked on by several threads. Each index is handled
// exactly once, so results do not depend on how many threads ran.

#include <algorithm>
#include <cstddef>
#include <thread>
#include <vector>

namespace media::ocr::detail {

template <typename Body>
void parallel_for(std::size_t count, std::size_t max_threads, Body body) {
    std::size_t threads = std::min<std::size_t>({count, max_threads, std::max(1u, std::thread::hardware_concurrency())});
    if (threads <= 1) {
        for (std::size_t i = 0; i < count; ++i) body(i);
        return;
    }
    auto run_part = [&](std::size_t part) {
        const std::size_t begin = count * part / threads;
        const std::size_t end = count * (part + 1) / threads;
        for (std::size_t i = begin; i < end; ++i) body(i);
    };
    std::vector<std::thread> pool;
    pool.reserve(threads - 1);
    std::size_t started = 0;
    try {
        for (std::size_t part = 1; part < threads; ++part, ++started) pool.emplace_back(run_part, part);
    } catch (...) {
        // No more threads to be had: this thread does the parts that found no thread.
    }
    run_part(0);
    for (std::size_t part = started + 1; part < threads; ++part) run_part(part);
    for (auto& t : pool) t.join();
}

}  // namespace media::ocr::detail
