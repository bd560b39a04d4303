// Fixtures for the speed tests: small pictures shaped like the benchmark's
// masters, PNG files with every row filter, and an independent encoder.
#pragma once

#include <cstdint>
#include <vector>

#include "graphics/core/surface.h"
#include "tests/support/test_support.h"

namespace velmora::equivalence {

using test::Bytes;

// 8-bit samples of a w x h picture, rows top to bottom.
struct Samples {
  int width = 0, height = 0, colorType = 0;
  Bytes data;
};

// Like the benchmark's photo: gradients, grain, a soft-edged rounded alpha
// square, a half-transparent disc and a fully transparent hole (RGBA).
Samples PhotoLike(int w, int h);
// Like the benchmark's logo: flat colours, hard edges, transparent outside.
Samples LogoLike(int w, int h);
// Palette indices 0..63 where entries 0..7 carry tRNS values 0, 32, ..., 224.
Samples PaletteLike(int w, int h);
Bytes PaletteChunks();  // PLTE and tRNS for PaletteLike
// Grey with alpha, and plain grey or RGB.
Samples GreyAlphaLike(int w, int h);
Samples RgbLike(int w, int h);

// A PNG of the samples whose rows use the filter types 0 to 4 in turn, with
// the zlib stream cut into IDAT chunks of idatBytes.
Bytes FilteredPng(const Samples& s, const std::vector<Bytes>& beforeIdat, std::size_t idatBytes);
// The filtered rows (filter byte in front) that FilteredPng compresses.
Bytes FilteredRows(const Samples& s);

// The surface as a PNG file made the plain way: all rows Sub-filtered into
// one buffer, one deflate call at level 7 with zlib's defaults, IDAT chunks
// of 65,535 bytes.
Bytes ReferencePng(const TSurface& surface);

}  // namespace velmora::equivalence
