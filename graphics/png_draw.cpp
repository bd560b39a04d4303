// How a PNG picture draws itself onto a surface, by its transparency kind.
#include <vector>

#include "graphics/blend.h"
#include "graphics/png_image.h"
#include "graphics/sampling.h"

namespace velmora {

TPngImage::Transparency TPngImage::TransparencyMode() const {
  switch (colorType_) {
    case 4:
    case 6: return Transparency::Alpha;
    case 3: {
      if (trnsEntries_ < 0) return Transparency::Opaque;
      int partial = 0;
      for (int i = 0; i < trnsEntries_; ++i) partial += paletteAlpha_[static_cast<std::size_t>(i)] != 255;
      return partial == 1 ? Transparency::KeyColour : Transparency::Alpha;
    }
    default: return trnsEntries_ < 0 ? Transparency::Opaque : Transparency::KeyColour;
  }
}

Rgb TPngImage::Colour(int x, int y) const {
  const std::size_t i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) + static_cast<std::size_t>(x)) *
                        static_cast<std::size_t>(Channels());
  const std::uint8_t* p = pixels_.data() + i;
  switch (colorType_) {
    case 0:
    case 4: return {p[0], p[0], p[0]};
    case 3: return palette_[p[0]];
    default: return {p[0], p[1], p[2]};
  }
}

std::uint8_t TPngImage::Alpha(int x, int y) const {
  const std::size_t i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) + static_cast<std::size_t>(x)) *
                        static_cast<std::size_t>(Channels());
  switch (colorType_) {
    case 4: return pixels_[i + 1];
    case 6: return pixels_[i + 3];
    case 3: return paletteAlpha_[pixels_[i]];
    default: return 255;
  }
}

std::uint8_t TPngImage::Index(int x, int y) const {
  return pixels_[static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) + static_cast<std::size_t>(x)];
}

void TPngImage::StretchDraw(TSurface& surface) const {
  const int n = surface.Width(), m = surface.Height();
  if (width_ == 0 || height_ == 0 || n == 0 || m == 0) return;
  const std::vector<int> cols = SampleMap(n, width_);
  const std::vector<int> rows = SampleMap(m, height_);
  const Transparency mode = TransparencyMode();

  // Key colour for palette pictures: the colour of the first entry whose
  // tRNS value is 0, black when there is none. Pixels are keyed by colour.
  Rgb key = key_;
  bool keyed = keyValid_;
  if (colorType_ == 3) {
    key = {0, 0, 0};
    keyed = true;
    for (int i = 0; i < trnsEntries_; ++i) {
      if (paletteAlpha_[static_cast<std::size_t>(i)] == 0) {
        if (static_cast<std::size_t>(i) < palette_.size()) key = palette_[static_cast<std::size_t>(i)];
        break;
      }
    }
  }

  for (int y = 0; y < m; ++y) {
    const int sy = rows[static_cast<std::size_t>(y)];
    std::uint8_t* out = surface.Row(y);
    for (int x = 0; x < n; ++x, out += 3) {
      const int sx = cols[static_cast<std::size_t>(x)];
      const Rgb c = Colour(sx, sy);
      if (mode == Transparency::Opaque) {
        out[0] = c.r, out[1] = c.g, out[2] = c.b;
      } else if (mode == Transparency::KeyColour) {
        if (!(keyed && c == key)) out[0] = c.r, out[1] = c.g, out[2] = c.b;
      } else {
        const std::uint8_t a = Alpha(sx, sy);
        if (colorType_ == 6) {
          out[0] = BlendRgba(out[0], c.r, a), out[1] = BlendRgba(out[1], c.g, a), out[2] = BlendRgba(out[2], c.b, a);
        } else if (colorType_ == 4) {
          out[0] = BlendGreyAlpha(out[0], c.r, a), out[1] = BlendGreyAlpha(out[1], c.g, a),
          out[2] = BlendGreyAlpha(out[2], c.b, a);
        } else {
          out[0] = BlendPalette(out[0], c.r, a), out[1] = BlendPalette(out[1], c.g, a),
          out[2] = BlendPalette(out[2], c.b, a);
        }
      }
    }
  }
}

}  // namespace velmora
