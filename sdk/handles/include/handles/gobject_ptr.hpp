#pragma once

// Owners for what GLib hands out: reference-counted objects (GIO, Pango, librsvg, libvips),
// g_malloc'd memory and strings, string arrays, variants, errors, main contexts, loops and sources.

#include <glib-object.h>

#include <string>

#include "handles/owned.hpp"

namespace handles {

namespace detail {
inline void unref_object(gpointer object) noexcept { g_object_unref(object); }
inline void free_memory(gpointer memory) noexcept { g_free(memory); }
}  // namespace detail

// One reference to a GObject; dropping the owner drops the reference.
template <typename T>
using GObjectPtr = Owned<T, detail::unref_object>;

// Memory from g_malloc, g_strdup and the like; `GPtr<char>` is an owned string. An array whose
// strings belong to someone else (GLib's "^a&s") is a `GPtr<const gchar*>`.
template <typename T = char>
using GPtr = Owned<T, detail::free_memory>;

// A NULL-terminated array of owned strings (GStrv), freed with its strings.
using GStrvPtr = Owned<gchar*, g_strfreev>;

using GVariantPtr = Owned<GVariant, g_variant_unref>;
using GErrorPtr = Owned<GError, g_error_free>;
using GMainContextPtr = Owned<GMainContext, g_main_context_unref>;
using GMainLoopPtr = Owned<GMainLoop, g_main_loop_unref>;
using GSourcePtr = Owned<GSource, g_source_unref>;

// What a failed call said, for a message of our own; "unknown error" when it said nothing.
inline std::string message_of(const GErrorPtr& error) {
    return error != nullptr && error->message != nullptr ? error->message : "unknown error";
}

}  // namespace handles
