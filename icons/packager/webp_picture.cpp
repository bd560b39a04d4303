#include "icons/packager/webp_picture.h"

#include <algorithm>
#include <string>

#include "graphics/core/checked.h"
#include "graphics/core/errors.h"
#include "icons/packager/optional_modules.h"

namespace velmora {

namespace {

[[noreturn]] void FailWebP(const std::string& reason) { throw EInvalidGraphic("Invalid WebP content: " + reason); }

}  // namespace

bool LooksLikeWebP(std::span<const std::uint8_t> content) {
  return content.size() >= 12 && std::equal(content.begin(), content.begin() + 4, "RIFF") &&
         std::equal(content.begin() + 8, content.begin() + 12, "WEBP");
}

void TWebPPicture::LoadFromBytes(std::span<const std::uint8_t> data) {
  image_ = RgbaImage{};
  if (!LooksLikeWebP(data)) FailWebP("no RIFF WEBP header");
  std::string unavailable;
  const VelmoraWebpModule* webp = WebpModule(unavailable);
  if (!webp) throw EInvalidGraphic(unavailable);
  char error[VELMORA_MODULE_ERROR_SIZE] = "";
  int width = 0, height = 0;
  if (webp->size(data.data(), data.size(), &width, &height, error) != 0) FailWebP(error);
  CheckPictureSize(static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height));
  RgbaImage image = RgbaImage::Allocate(width, height);
  if (webp->decode(data.data(), data.size(), width, height, image.pixels.data(), error) != 0) FailWebP(error);
  image_ = std::move(image);
}

}  // namespace velmora
