// A picture of any kind as RGBA pixels with alpha, for the outputs that keep
// transparency or scale with a filter. The window's drawing only ever lands on
// an opaque surface; these functions keep what the picture does not cover.
#pragma once

#include <optional>

#include "graphics/core/graphic.h"
#include "graphics/core/rgba_image.h"

namespace velmora {

// The picture's own pixels at its own size with straight alpha, for the kinds
// that hold decoded pixels. A PNG gives the held colours (after gamma) with
// the alpha its transparency gives: the alpha samples, each palette entry's
// tRNS value, or, for grey and true colour with a key, 0 where the picture
// shows the surface when drawn and 255 elsewhere. Every other kind gives its
// HeldPixels: a bitmap its colours, opaque (the bitmap kind draws without
// alpha, and many 32-bit bitmaps carry an alpha byte of 0 throughout); an
// icon the entry the kind draws, with its alpha; TIFF content its colours and
// alpha. Nothing for kinds that only draw themselves (metafiles) and for a
// kind that reports a size but holds no pixels.
std::optional<RgbaImage> OwnPixels(const TGraphic& picture);

// The picture drawn into a width x height RGBA picture by its own drawing
// rule (StretchDraw), with alpha recovered from two draws, one over black and
// one over white: where the picture covers a pixel fully both draws agree,
// where it leaves the surface showing they differ by 255, and in between the
// difference is 255 - alpha. The colour is the draw over black divided by
// alpha. Exact for opaque and fully transparent pixels and for alpha itself
// under the "+127 div 255" blending rules; partly transparent colours lose
// precision as alpha gets small.
RgbaImage DrawWithAlpha(const TGraphic& picture, int width, int height);

}  // namespace velmora
