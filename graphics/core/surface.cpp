#include "graphics/core/surface.h"

#include <stdexcept>

#include "graphics/core/checked.h"
#include "graphics/core/errors.h"

namespace velmora {

TSurface::TSurface(int width, int height, Rgb fill) {
  if (width < 0 || height < 0) throw std::invalid_argument("negative surface size");
  const auto bytes = CheckedMul(static_cast<std::uint64_t>(width) * 3, static_cast<std::uint64_t>(height));
  if (!bytes || *bytes > kMaxPicturePixels * 4) throw EOutOfResources();
  width_ = width;
  height_ = height;
  if (fill == kWhite) {
    pixels_.assign(*bytes, 255);
  } else {
    pixels_.resize(*bytes);
    for (std::size_t i = 0; i < pixels_.size(); i += 3) {
      pixels_[i] = fill.r;
      pixels_[i + 1] = fill.g;
      pixels_[i + 2] = fill.b;
    }
  }
}

}  // namespace velmora
