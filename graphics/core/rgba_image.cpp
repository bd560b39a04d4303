#include "graphics/core/rgba_image.h"

#include <algorithm>

#include "graphics/core/checked.h"
#include "graphics/core/sampling.h"

namespace velmora {

namespace {

inline std::uint8_t Over(std::uint8_t C, std::uint8_t c, std::uint8_t a) {
  const unsigned premultiplied = (static_cast<unsigned>(c) * a + 127) / 255;
  const unsigned rest = (static_cast<unsigned>(C) * (255u - a) + 127) / 255;
  return static_cast<std::uint8_t>(std::min(255u, premultiplied + rest));
}

template <typename PixelOp>
void ForEachStretched(const RgbaImage& image, TSurface& surface, PixelOp op) {
  const int n = surface.Width(), m = surface.Height();
  if (image.width <= 0 || image.height <= 0 || n == 0 || m == 0) return;
  const std::vector<int> cols = SampleMap(n, image.width);
  const std::vector<int> rows = SampleMap(m, image.height);
  for (int y = 0; y < m; ++y) {
    std::uint8_t* out = surface.Row(y);
    for (int x = 0; x < n; ++x, out += 3)
      op(out, image.Pixel(cols[static_cast<std::size_t>(x)], rows[static_cast<std::size_t>(y)]));
  }
}

}  // namespace

RgbaImage RgbaImage::Allocate(int width, int height) {
  CheckPictureSize(static_cast<std::uint64_t>(std::max(width, 0)), static_cast<std::uint64_t>(std::max(height, 0)));
  RgbaImage image;
  image.width = std::max(width, 0);
  image.height = std::max(height, 0);
  image.pixels = PixelBytes(static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height) * 4);
  return image;
}

void FillGaps(RgbaImage& image, Rgb gapColour) {
  for (std::uint8_t* p = image.pixels.begin(); p != image.pixels.end(); p += 4) {
    if (p[3] != 0) continue;
    p[0] = gapColour.r;
    p[1] = gapColour.g;
    p[2] = gapColour.b;
  }
}

RgbaImage Opaque(RgbaImage image, std::optional<Rgb> gapColour) {
  if (gapColour) FillGaps(image, *gapColour);
  for (std::size_t i = 3; i < image.pixels.size(); i += 4) image.pixels[i] = 255;
  return image;
}

void DrawOpaqueStretched(const RgbaImage& image, TSurface& surface) {
  ForEachStretched(image, surface, [](std::uint8_t* out, const std::uint8_t* p) {
    out[0] = p[0];
    out[1] = p[1];
    out[2] = p[2];
  });
}

void DrawOpaqueStretched(const RgbaImage& image, TSurface& surface, Rgb gapColour) {
  ForEachStretched(image, surface, [gapColour](std::uint8_t* out, const std::uint8_t* p) {
    const bool gap = p[3] == 0;
    out[0] = gap ? gapColour.r : p[0];
    out[1] = gap ? gapColour.g : p[1];
    out[2] = gap ? gapColour.b : p[2];
  });
}

void DrawBlendedStretched(const RgbaImage& image, TSurface& surface) {
  ForEachStretched(image, surface, [](std::uint8_t* out, const std::uint8_t* p) {
    out[0] = Over(out[0], p[0], p[3]);
    out[1] = Over(out[1], p[1], p[3]);
    out[2] = Over(out[2], p[2], p[3]);
  });
}

namespace {

// Blends the picture unscaled onto a ground of `width` x `height` pixels of
// `step` bytes each, colour first, whose row y starts at row(y).
template <typename RowOf>
void BlendAt(const RgbaImage& image, int width, int height, std::size_t step, RowOf row, int left, int top) {
  const int x0 = std::max(left, 0), y0 = std::max(top, 0);
  const int x1 = std::min(width, left + image.width);
  const int y1 = std::min(height, top + image.height);
  for (int y = y0; y < y1; ++y) {
    std::uint8_t* out = row(y) + step * static_cast<std::size_t>(x0);
    const std::uint8_t* p = image.Pixel(x0 - left, y - top);
    for (int x = x0; x < x1; ++x, out += step, p += 4) {
      if (p[3] == 255) {  // Over gives the picture's colour
        out[0] = p[0], out[1] = p[1], out[2] = p[2];
        continue;
      }
      out[0] = Over(out[0], p[0], p[3]);
      out[1] = Over(out[1], p[1], p[3]);
      out[2] = Over(out[2], p[2], p[3]);
    }
  }
}

}  // namespace

void DrawBlendedAt(const RgbaImage& image, TSurface& surface, int left, int top) {
  BlendAt(image, surface.Width(), surface.Height(), 3, [&](int y) { return surface.Row(y); }, left, top);
}

void DrawBlendedAt(const RgbaImage& image, RgbaImage& ground, int left, int top) {
  BlendAt(image, ground.width, ground.height, 4, [&](int y) { return ground.Pixel(0, y); }, left, top);
}

}  // namespace velmora
