/*
 * Decides how many workers run and shares the pictures out through one atomic counter, with each
 * result stored at its picture's own index.
 */
#include "media/pdf/page_compression.hpp"

#include <algorithm>
#include <atomic>
#include <new>
#include <system_error>
#include <thread>

namespace media::pdf {

unsigned picture_workers(unsigned requested, std::size_t pictures) {
    unsigned workers = requested != 0 ? requested : std::max(1u, std::thread::hardware_concurrency());
    return static_cast<unsigned>(std::min<std::size_t>(workers, std::max<std::size_t>(pictures, 1)));
}

unsigned workers_within(unsigned workers, std::uint64_t each, std::uint64_t budget) {
    // A zero cost would divide by zero, so it counts as room for all workers. A budget below one
    // share gives 0, which the clamp raises to 1 so that work still gets done.
    const std::uint64_t fit = each == 0 ? workers : budget / each;
    return static_cast<unsigned>(std::clamp<std::uint64_t>(fit, 1, std::max(workers, 1u)));
}

std::vector<Bytes> compress_pictures(std::size_t count, unsigned workers,
                                     const std::function<Bytes(std::size_t)>& compress_one) {
    std::vector<Bytes> results(count);
    std::atomic<std::size_t> next{0};
    auto work = [&] {
        // fetch_add hands each index to exactly one worker, so no two write the same element and
        // the results need no lock.
        for (std::size_t k = next.fetch_add(1); k < count; k = next.fetch_add(1)) {
            try {
                results[k] = compress_one(k);
            } catch (const std::bad_alloc&) {
                results[k].clear();
            }
        }
    };

    std::vector<std::jthread> helpers;
    if (workers > 1) {
        try {
            helpers.reserve(workers - 1);
            for (unsigned w = 1; w < workers; ++w) helpers.emplace_back(work);
        } catch (const std::system_error&) {
        } catch (const std::bad_alloc&) {
        }
    }
    // Runs even when no helper started, so every picture is still handled.
    work();
    helpers.clear();  // joins every helper before the results leave
    return results;
}

}  // namespace media::pdf
