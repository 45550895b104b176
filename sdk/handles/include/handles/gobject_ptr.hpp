#pragma once

// Owners for what GLib hands out: reference-counted objects (GIO, Pango, librsvg, libvips),
// g_malloc'd memory and strings, variants and errors.

#include <glib-object.h>

#include "handles/owned.hpp"

namespace handles {

namespace detail {
inline void unref_object(gpointer object) noexcept { g_object_unref(object); }
inline void free_memory(gpointer memory) noexcept { g_free(memory); }
}  // namespace detail

// One reference to a GObject; dropping the owner drops the reference.
template <typename T>
using GObjectPtr = Owned<T, detail::unref_object>;

// Memory from g_malloc, g_strdup and the like; `GPtr<char>` is an owned string.
template <typename T = char>
using GPtr = Owned<T, detail::free_memory>;

using GVariantPtr = Owned<GVariant, g_variant_unref>;
using GErrorPtr = Owned<GError, g_error_free>;

}  // namespace handles
