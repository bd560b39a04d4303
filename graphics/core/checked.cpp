#include "graphics/core/checked.h"

#include <string>

#include "graphics/core/errors.h"

namespace velmora {

void CheckPictureSize(std::uint64_t width, std::uint64_t height) {
  const auto pixels = CheckedMul(width, height);
  if (!pixels || *pixels > kMaxPicturePixels) {
    throw EPictureTooLarge("The picture is too large to load: " + std::to_string(width) + " x " +
                           std::to_string(height) + " pixels is more than the limit of " +
                           std::to_string(kMaxPicturePixels) + " pixels");
  }
}

}  // namespace velmora
