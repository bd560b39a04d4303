// velmora-svg.so: SVG drawings rendered by librsvg into cairo surfaces.
#include <cairo.h>
#include <librsvg/rsvg.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "modules/module_abi.h"

struct VelmoraSvgDocument {
  RsvgHandle* handle = nullptr;
  // The drawing's own size in pixels, when it has one (width and height, or
  // a viewBox); zero when it has none and is laid out in the square instead.
  double width = 0, height = 0;
};

namespace {

void SetError(char* error, const char* text) { std::snprintf(error, VELMORA_MODULE_ERROR_SIZE, "%s", text); }

// A GError's message, freed.
void TakeError(GError* gerror, char* error) {
  SetError(error, gerror && gerror->message ? gerror->message : "");
  if (gerror) g_error_free(gerror);
}

VelmoraSvgDocument* Open(const std::uint8_t* data, std::size_t size, char* error) {
  GError* gerror = nullptr;
  // Without a base address, the document cannot pull in other files.
  RsvgHandle* handle = rsvg_handle_new_from_data(data, size, &gerror);
  if (!handle) {
    TakeError(gerror, error);
    return nullptr;
  }
  rsvg_handle_set_dpi(handle, 96);
  auto* document = new VelmoraSvgDocument{handle};
  double width = 0, height = 0;
  if (rsvg_handle_get_intrinsic_size_in_pixels(handle, &width, &height)) {
    document->width = width;
    document->height = height;
  } else {
    gboolean hasViewBox = FALSE;
    RsvgRectangle viewBox{};
    rsvg_handle_get_intrinsic_dimensions(handle, nullptr, nullptr, nullptr, nullptr, &hasViewBox, &viewBox);
    if (hasViewBox) document->width = viewBox.width, document->height = viewBox.height;
  }
  if (!(document->width > 0 && document->height > 0)) document->width = document->height = 0;
  return document;
}

int Render(VelmoraSvgDocument* document, int k, std::uint8_t* rgba, char* error) {
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, k, k);
  cairo_t* cr = cairo_create(surface);
  // A drawing with a size of its own is stretched over the square, as
  // raster pictures are; one without any is laid out in the square.
  RsvgRectangle viewport{0, 0, static_cast<double>(k), static_cast<double>(k)};
  if (document->width > 0) {
    cairo_scale(cr, k / document->width, k / document->height);
    viewport.width = document->width;
    viewport.height = document->height;
  }
  GError* gerror = nullptr;
  const bool drawn = rsvg_handle_render_document(document->handle, cr, &viewport, &gerror);
  cairo_destroy(cr);
  cairo_surface_flush(surface);
  const bool surfaceOk = cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS;
  if (drawn && surfaceOk) {
    // Cairo holds premultiplied ARGB in native-endian 32-bit words.
    const unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < k; ++y) {
      const auto* in = reinterpret_cast<const std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
      std::uint8_t* out = rgba + static_cast<std::size_t>(y) * static_cast<std::size_t>(k) * 4;
      for (int x = 0; x < k; ++x, out += 4) {
        const std::uint32_t p = in[x];
        const unsigned a = p >> 24;
        out[3] = static_cast<std::uint8_t>(a);
        if (a == 0) continue;
        for (int c = 0; c < 3; ++c) {
          const unsigned premultiplied = (p >> (16 - 8 * c)) & 0xFF;
          out[c] = static_cast<std::uint8_t>(std::min(255u, (premultiplied * 255 + a / 2) / a));
        }
      }
    }
  }
  cairo_surface_destroy(surface);
  if (!drawn) {
    TakeError(gerror, error);
    return 1;
  }
  if (!surfaceOk) {
    SetError(error, "The drawing surface cannot be made");
    return 1;
  }
  return 0;
}

void Close(VelmoraSvgDocument* document) {
  if (!document) return;
  if (document->handle) g_object_unref(document->handle);
  delete document;
}

constexpr VelmoraSvgModule kModule{VELMORA_MODULE_ABI_VERSION, Open, Render, Close};

}  // namespace

extern "C" __attribute__((visibility("default"))) const VelmoraSvgModule* velmora_svg_module(void) {
  return &kModule;
}
