// Writing an RGBA picture as a PNG file that keeps its alpha, for icon
// containers and platform sets. The window's files never go through here.
#pragma once

#include <cstdint>
#include <vector>

#include "graphics/core/rgba_image.h"
#include "graphics/core/surface.h"

namespace velmora {

// The zlib level of the packager's PNG files. With every row's filter
// chosen for it, level 4 makes files a little smaller than the window's
// encoder does at level 7 (Sub filter throughout), in half the time; the
// higher levels save 2 to 4 % more on photographs at two to five times the
// time.
inline constexpr int kIconPngLevel = 4;

// The picture as a PNG of 8-bit true colour with alpha (colour type 6):
// signature, IHDR, IDAT chunks of at most kMaxIdatBytes, IEND. Each row takes
// the filter type whose filtered bytes have the smallest sum of absolute
// values (the usual heuristic), compressed at kIconPngLevel.
std::vector<std::uint8_t> EncodePngWithAlpha(const RgbaImage& image);

// The picture as a PNG: true colour without alpha (colour type 2) when every
// pixel is opaque, filtered and compressed as above; true colour with alpha
// otherwise.
std::vector<std::uint8_t> EncodeIconPng(const RgbaImage& image);

// The colours of an opaque picture on a surface (alpha is dropped).
TSurface ToSurface(const RgbaImage& image);

bool IsOpaque(const RgbaImage& image);

}  // namespace velmora
