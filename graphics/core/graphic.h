// The common face of every picture kind: what the load rules create and what
// generation draws.
#pragma once

#include <cstdint>
#include <span>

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
};

}  // namespace velmora
