#include "icons/packager/picture_pixels.h"

#include <algorithm>

#include "graphics/png/image.h"
#include "graphics/core/surface.h"

namespace velmora {

namespace {

RgbaImage PngPixels(const TPngImage& png) {
  // Grey and true colour with a key: the pixels the picture's own drawing
  // hides (the key is compared as held, and a key the picture cannot hold
  // hides nothing) are transparent black. A palette picture with a single
  // partly transparent entry is drawn by the window with a key colour that
  // may not even be that entry; with room for alpha each entry keeps its own
  // tRNS value.
  return png.Pixels(TPngImage::KeyRule::AsDrawn);
}

}  // namespace

std::optional<RgbaImage> OwnPixels(const TGraphic& picture) {
  // Packages keep each palette entry's own alpha where the PNG kind draws a
  // palette picture with a key colour: a PNG gives its pixels by the
  // packager's rule above, every other kind as it holds them.
  if (const auto* png = dynamic_cast<const TPngImage*>(&picture)) {
    if (png->Width() <= 0 || png->Height() <= 0) return RgbaImage{};
    return PngPixels(*png);
  }
  return picture.HeldPixels();
}

RgbaImage DrawWithAlpha(const TGraphic& picture, int width, int height) {
  TSurface overBlack(width, height, Rgb{0, 0, 0});
  TSurface overWhite(width, height, kWhite);
  picture.StretchDraw(overBlack);
  picture.StretchDraw(overWhite);
  RgbaImage image = RgbaImage::Allocate(width, height);
  for (int y = 0; y < height; ++y) {
    const std::uint8_t* b = overBlack.Row(y);
    const std::uint8_t* w = overWhite.Row(y);
    std::uint8_t* out = image.Pixel(0, y);
    for (int x = 0; x < width; ++x, b += 3, w += 3, out += 4) {
      // The channels agree under the blending rules; the palette rule
      // (div 256) can differ by one between them, so take their mean.
      int shown = 0;
      for (int c = 0; c < 3; ++c) shown += std::max(0, w[c] - b[c]);
      const int alpha = 255 - (shown + 1) / 3;
      out[3] = static_cast<std::uint8_t>(alpha);
      for (int c = 0; c < 3; ++c)
        out[c] = alpha == 0 ? 0 : static_cast<std::uint8_t>(std::min(255, (b[c] * 255 + alpha / 2) / alpha));
    }
  }
  return image;
}

}  // namespace velmora
