#include "icons/packager/picture_source.h"

#include <stdexcept>

#include "icons/packager/picture_pixels.h"

namespace velmora {

RgbaImage GraphicSource::Render(int width, int height) {
  if (width < 1 || height < 1) throw std::invalid_argument("an icon is at least 1 pixel wide");
  {
    const std::lock_guard<std::mutex> lock(ownLoading_);
    if (!ownLoaded_) {
      own_ = OwnPixels(picture_);
      ownLoaded_ = true;
    }
  }
  if (!own_) {
    const std::lock_guard<std::mutex> lock(drawing_);
    return DrawWithAlpha(picture_, width, height);
  }
  return Resample(*own_, width, height, filter_);
}

}  // namespace velmora
