#pragma once

// The small part of libvips that every preview needs: one start per process, owned images, and
// turning a finished picture into RGBA bytes.

#include <vips/vips.h>

#include <memory>
#include <optional>

#include "hostops/printing/records.hpp"

namespace glimpse::detail {

// Starts libvips once per process; false when it cannot start.
bool vips_ready();

struct Unref {
    void operator()(gpointer object) const { g_object_unref(object); }
};
using ImagePtr = std::unique_ptr<VipsImage, Unref>;
using SourcePtr = std::unique_ptr<VipsSource, Unref>;

// A failed step leaves its text in the library's shared error buffer; previews never show it.
void drop_error();

// The picture as 8-bit sRGB with an opaque alpha where it had none, computed and copied out.
// None when the pixels cannot be computed (a broken file shows here, since loading is lazy).
std::optional<hostops::printing::PreviewImage> to_preview(VipsImage* image);

}  // namespace glimpse::detail
