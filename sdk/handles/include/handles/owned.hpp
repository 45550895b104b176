#pragma once

// A C library's object owned by one C++ value: freed once, with the library's own function,
// when the owner goes away. `Owned<cairo_t, cairo_destroy>` is a unique_ptr that calls
// cairo_destroy.

#include <cstdlib>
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

namespace detail {
inline void free_malloced(void* memory) noexcept { std::free(memory); }
}  // namespace detail

// Memory the C library hands out with malloc (a demangled name, strdup).
template <typename T = char>
using MallocPtr = Owned<T, detail::free_malloced>;

// For a C call that hands a new object back through a `T**` parameter: `call(..., out(owner))`.
// The owner takes the object when the full expression ends, so it is owned even when the call
// fails half way and still filled it in; what the owner held before is freed. Not for variadic
// calls (g_variant_get), which cannot see the conversion.
template <typename Owner>
class OutParam {
public:
    using pointer = typename Owner::pointer;
    explicit OutParam(Owner& owner) noexcept : owner_(owner) {}
    OutParam(const OutParam&) = delete;
    OutParam& operator=(const OutParam&) = delete;
    ~OutParam() { owner_.reset(raw_); }
    operator pointer*() noexcept { return &raw_; }

private:
    Owner& owner_;
    pointer raw_ = nullptr;
};

template <typename Owner>
OutParam<Owner> out(Owner& owner) noexcept {
    return OutParam<Owner>(owner);
}

}  // namespace handles
