// The common face of every picture kind: what the load rules create and what
// generation draws.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "graphics/core/rgba_image.h"
#include "graphics/core/surface.h"

namespace velmora {

class TGraphic {
 public:
  virtual ~TGraphic() = default;

  // Reads the picture from the whole content of a file. Throws the reader's
  // failure kind; the object is left empty on failure.
  virtual void LoadFromBytes(std::span<const std::uint8_t> data) = 0;

  virtual int Width() const = 0;
  virtual int Height() const = 0;

  // Draws the picture into the whole surface, (0, 0)-(width, height), by the
  // rule of its kind (scaled, blended, keyed or copied), over what the surface
  // already holds.
  virtual void StretchDraw(TSurface& surface) const = 0;

  // The decoded pixels the picture holds, at its own size with straight
  // alpha, as its kind shows them (a kind that draws opaque gives them
  // opaque): an empty image for an empty picture, nothing for a kind that
  // holds no decoded pixels (it only draws itself) or that reports a size
  // but holds none. Outputs that keep transparency take these instead of a
  // drawing when there are any.
  virtual std::optional<RgbaImage> HeldPixels() const { return std::nullopt; }

 protected:
  // HeldPixels of a kind that holds its picture as `held`.
  std::optional<RgbaImage> Held(const RgbaImage& held) const {
    if (Width() <= 0 || Height() <= 0) return RgbaImage{};
    if (held.width <= 0 || held.height <= 0) return std::nullopt;
    return held;
  }
};

}  // namespace velmora
