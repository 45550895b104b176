#pragma once

// A C library's object owned by one C++ value: freed once, with the library's own function,
// when the owner goes away. `Owned<cairo_t, cairo_destroy>` is a unique_ptr that calls
// cairo_destroy.

#include <memory>

namespace handles {

template <auto Free>
struct FreeWith {
    template <typename T>
    void operator()(T* object) const noexcept {
        if (object != nullptr) Free(object);
    }
};

template <typename T, auto Free>
using Owned = std::unique_ptr<T, FreeWith<Free>>;

}  // namespace handles
