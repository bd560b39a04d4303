// A decoded picture as 8-bit red, green, blue, alpha per pixel (straight,
// not premultiplied alpha), rows top to bottom, and the ways the picture
// kinds that hold one draw it.
#pragma once

#include <cstdint>
#include <optional>
#include "graphics/core/pixel_bytes.h"
#include "graphics/core/surface.h"

namespace velmora {

struct RgbaImage {
  int width = 0;
  int height = 0;
  PixelBytes pixels;  // width * height * 4 bytes

  // Allocates a width x height picture, all pixels transparent black; the
  // pixels take memory only once written. Checks the size against the
  // picture limits first (EPictureTooLarge).
  static RgbaImage Allocate(int width, int height);

  std::uint8_t* Pixel(int x, int y) {
    return pixels.data() + (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 4;
  }
  const std::uint8_t* Pixel(int x, int y) const {
    return pixels.data() + (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 4;
  }
};

// Gives the gaps of a picture (its pixels of alpha 0, which an RLE stream
// left unwritten) the gap colour; they stay transparent. Every gap pixel is
// written, so this is for pictures whose size is bounded by their data or
// that are copied anyway.
void FillGaps(RgbaImage& image, Rgb gapColour);

// The picture as a kind that draws opaque shows it: every pixel opaque, and
// with a gap colour, the gaps in that colour.
RgbaImage Opaque(RgbaImage image, std::optional<Rgb> gapColour);

// Stretches the picture over the whole surface by nearest source pixel (the
// sampling rule), ignoring alpha: every surface pixel takes a picture colour.
void DrawOpaqueStretched(const RgbaImage& image, TSurface& surface);

// The same for an RLE picture: its gaps (pixels of alpha 0) show gapColour.
void DrawOpaqueStretched(const RgbaImage& image, TSurface& surface, Rgb gapColour);

// Stretches the picture over the whole surface by nearest source pixel and
// blends it by its alpha, as premultiplied-alpha blending does:
// C' = c*a/255 + C*(255-a)/255, each term rounded.
void DrawBlendedStretched(const RgbaImage& image, TSurface& surface);

// Blends the picture unscaled with its top-left corner at (left, top); what
// falls outside the surface is cut off.
void DrawBlendedAt(const RgbaImage& image, TSurface& surface, int left, int top);
// The same onto the colours of an RGBA ground, whose alpha stays as it is.
void DrawBlendedAt(const RgbaImage& image, RgbaImage& ground, int left, int top);

}  // namespace velmora
