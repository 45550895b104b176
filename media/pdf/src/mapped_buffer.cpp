#include "mapped_buffer.hpp"

#include <sys/mman.h>

namespace media::pdf {

MappedBuffer::MappedBuffer(std::size_t size) {
    if (size == 0) return;
    void* mapped = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED) return;
    data_ = static_cast<std::uint8_t*>(mapped);
    size_ = size;
}

MappedBuffer::~MappedBuffer() {
    if (data_ != nullptr) ::munmap(data_, size_);
}

}  // namespace media::pdf
