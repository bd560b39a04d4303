#include "icons/packager/svg_source.h"

#include <cairo.h>
#include <librsvg/rsvg.h>

#include <algorithm>
#include <stdexcept>

#include "graphics/core/errors.h"
#include "platform/file_io.h"

namespace velmora {

namespace {

// How far into the content the "<svg" element is looked for: the XML
// declaration, a doctype and a comment or two fit easily.
constexpr std::size_t kSvgSniffBytes = 4096;

[[noreturn]] void FailSvg(const std::string& fileName, std::string_view reason) {
  std::string text(reason);
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
  if (text.empty()) text = "The drawing cannot be rendered";
  throw EInvalidGraphic("Cannot read SVG file \"" + platform::FullPath(fileName) + "\". " + text);
}

// A GError's message, freed.
std::string TakeMessage(GError* error) {
  std::string text = error && error->message ? error->message : "";
  if (error) g_error_free(error);
  return text;
}

}  // namespace

bool LooksLikeSvg(std::span<const std::uint8_t> content) {
  const std::string_view text(reinterpret_cast<const char*>(content.data()),
                              std::min(content.size(), kSvgSniffBytes));
  std::size_t start = text.starts_with("\xEF\xBB\xBF") ? 3 : 0;
  while (start < text.size() && (text[start] == ' ' || text[start] == '\t' || text[start] == '\r' ||
                                 text[start] == '\n'))
    ++start;
  if (start >= text.size() || text[start] != '<') return false;
  return text.find("<svg", start) != std::string_view::npos;
}

struct SvgSource::Document {
  RsvgHandle* handle = nullptr;
  // The drawing's own size in pixels, when it has one (width and height, or
  // a viewBox); zero when it has none and is fitted into the square instead.
  double width = 0, height = 0;
  ~Document() {
    if (handle) g_object_unref(handle);
  }
};

SvgSource::SvgSource(std::span<const std::uint8_t> content, std::string fileName)
    : document_(std::make_unique<Document>()), fileName_(std::move(fileName)) {
  GError* error = nullptr;
  // Without a base address, the document cannot pull in other files.
  document_->handle = rsvg_handle_new_from_data(content.data(), content.size(), &error);
  if (!document_->handle) FailSvg(fileName_, TakeMessage(error));
  rsvg_handle_set_dpi(document_->handle, 96);

  double width = 0, height = 0;
  if (rsvg_handle_get_intrinsic_size_in_pixels(document_->handle, &width, &height)) {
    document_->width = width;
    document_->height = height;
  } else {
    gboolean hasViewBox = FALSE;
    RsvgRectangle viewBox{};
    rsvg_handle_get_intrinsic_dimensions(document_->handle, nullptr, nullptr, nullptr, nullptr, &hasViewBox,
                                         &viewBox);
    if (hasViewBox) document_->width = viewBox.width, document_->height = viewBox.height;
  }
  if (!(document_->width > 0 && document_->height > 0)) document_->width = document_->height = 0;
}

SvgSource::~SvgSource() = default;

RgbaImage SvgSource::Render(int k) {
  if (k < 1) throw std::invalid_argument("an icon is at least 1 pixel wide");
  RgbaImage image = RgbaImage::Allocate(k, k);
  const std::lock_guard<std::mutex> lock(rendering_);
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, k, k);
  cairo_t* cr = cairo_create(surface);
  // A drawing with a size of its own is stretched over the square, as
  // raster pictures are; one without any is laid out in the square.
  RsvgRectangle viewport{0, 0, static_cast<double>(k), static_cast<double>(k)};
  if (document_->width > 0) {
    cairo_scale(cr, k / document_->width, k / document_->height);
    viewport.width = document_->width;
    viewport.height = document_->height;
  }
  GError* error = nullptr;
  const bool drawn = rsvg_handle_render_document(document_->handle, cr, &viewport, &error);
  cairo_destroy(cr);
  cairo_surface_flush(surface);
  const bool surfaceOk = cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS;
  if (drawn && surfaceOk) {
    // Cairo holds premultiplied ARGB in native-endian 32-bit words.
    const unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < k; ++y) {
      const auto* in = reinterpret_cast<const std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
      std::uint8_t* out = image.Pixel(0, y);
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
  if (!drawn) FailSvg(fileName_, TakeMessage(error));
  if (!surfaceOk) FailSvg(fileName_, "The drawing surface cannot be made");
  return image;
}

}  // namespace velmora
