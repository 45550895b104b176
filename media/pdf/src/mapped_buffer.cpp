/*
 * Gets memory by anonymous mmap and returns it by munmap, with a way to drop the part already
 * read.
 */
#include "mapped_buffer.hpp"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>

namespace media::pdf {

MappedBuffer::MappedBuffer(std::size_t size) {
    if (size == 0) return;
    void* mapped = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED) return;
    data_ = static_cast<std::uint8_t*>(mapped);
    size_ = size;
}

void MappedBuffer::discard_front(std::size_t length) {
    if (data_ == nullptr) return;
    static const std::size_t page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    // Rounds down to whole memory pages, so bytes not yet read are kept: with 4096-byte pages, a
    // length of 10000 drops 8192 bytes.
    const std::size_t whole = std::min(length, size_) / page * page;
    if (whole > 0) (void)::madvise(data_, whole, MADV_DONTNEED);
}

MappedBuffer::~MappedBuffer() {
    if (data_ != nullptr) ::munmap(data_, size_);
}

}  // namespace media::pdf
