#include "graphics/webp/picture.h"

#include <string>

#include "graphics/core/checked.h"
#include "graphics/core/errors.h"
#include "graphics/webp/signature.h"
#include "modules/client/optional_modules.h"

namespace velmora {

namespace {

[[noreturn]] void FailWebP(const std::string& reason) {
  throw EInvalidGraphic(std::string(kWebPNotValid) + ": " + reason);
}

}  // namespace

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
