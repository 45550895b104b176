#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

#include "media/pdf/pdf_objects.hpp"

namespace media::pdf {

// How many workers compress pictures: the request, or one per core when it is 0, never more
// than there are pictures.
unsigned picture_workers(unsigned requested, std::size_t pictures);

// How many of `workers` may run at once when each holds `each` bytes while it works and all of
// them together may hold at most `budget`: at least one, never more than `workers`.
unsigned workers_within(unsigned workers, std::uint64_t each, std::uint64_t budget);

// compress_one(k) for every k below count, spread over workers that take the next picture as
// they finish one; the calling thread is one of them. Each result depends only on its picture,
// so the list is the same for any number of workers. A worker that cannot be started leaves its
// share to the others; a picture that runs out of memory gives an empty stream.
std::vector<Bytes> compress_pictures(std::size_t count, unsigned workers,
                                     const std::function<Bytes(std::size_t)>& compress_one);

}  // namespace media::pdf
