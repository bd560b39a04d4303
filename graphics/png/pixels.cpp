// TPngImage as RGBA pixels, for the kinds and outputs that hold a PNG
// picture's pixels rather than draw it.
#include "graphics/png/image.h"

namespace velmora {

RgbaImage TPngImage::Pixels(KeyRule rule) const {
  RgbaImage image = RgbaImage::Allocate(width_, height_);
  // Only grey and true-colour pictures have a key; a palette picture's key
  // colour is the window's way of drawing it, its pixels keep their entries'
  // tRNS values.
  const bool keyed = colorType_ != 3 && TransparencyMode() == Transparency::KeyColour &&
                     (rule == KeyRule::MatchHeld || keyValid_);
  const bool clearHidden = rule == KeyRule::AsDrawn;
  for (int y = 0; y < height_; ++y) {
    const std::uint8_t* p = HeldRow(y);
    std::uint8_t* out = image.Pixel(0, y);
    for (int x = 0; x < width_; ++x, p += channels_, out += 4) {
      const Rgb c = HeldColour(p);
      if (keyed && c == key_) {
        // Transparent; the pixels start as transparent black.
        if (!clearHidden) out[0] = c.r, out[1] = c.g, out[2] = c.b;
        continue;
      }
      out[0] = c.r, out[1] = c.g, out[2] = c.b;
      out[3] = HeldAlpha(p);
    }
  }
  return image;
}

}  // namespace velmora
