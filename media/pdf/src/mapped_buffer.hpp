#pragma once

#include <cstddef>
#include <cstdint>

namespace media::pdf {

// A page-sized scratch buffer mapped straight from the kernel. Freeing it returns the memory at
// once; had it come from the heap allocator, freeing a buffer this large would raise the
// allocator's threshold for mapping, and the compressed objects allocated after it would then
// stay resident after they are released, doubling the peak while the file is assembled.
// Pages that are never written cost no memory.
class MappedBuffer {
public:
    explicit MappedBuffer(std::size_t size);  // empty (data() == nullptr) when mapping fails
    ~MappedBuffer();
    MappedBuffer(const MappedBuffer&) = delete;
    MappedBuffer& operator=(const MappedBuffer&) = delete;

    // Gives the memory pages lying wholly inside the first `length` bytes back to the kernel at
    // once; they read as zeros afterwards. For a buffer that is read out front to back.
    void discard_front(std::size_t length);

    std::uint8_t* data() const { return data_; }
    std::size_t size() const { return size_; }

private:
    std::uint8_t* data_ = nullptr;
    std::size_t size_ = 0;
};

}  // namespace media::pdf
