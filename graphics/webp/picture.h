// WebP pictures, decoded by libwebp through its module (modules/webp): the
// first (or only) frame at its own size, with its alpha. The window chooses
// this kind by no extension; velmora-cli's masters are recognised as WebP by
// their content (graphics/kinds.h).
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "graphics/core/graphic.h"
#include "graphics/core/rgba_image.h"

namespace velmora {

// How every failure of the kind to read content starts (the reason follows).
inline constexpr std::string_view kWebPNotValid = "Invalid WebP content";

class TWebPPicture : public TGraphic {
 public:
  // Content libwebp cannot decode fails with EInvalidGraphic "Invalid WebP
  // content: " and libwebp's reason (a build without the module, the
  // Windows build: "Invalid WebP content (this build of velmora-cli reads
  // no WebP pictures)"); a picture above the size limits with
  // EPictureTooLarge, before any pixels are allocated. A module that cannot
  // be opened fails with EInvalidGraphic naming what is missing.
  void LoadFromBytes(std::span<const std::uint8_t> data) override;
  int Width() const override { return image_.width; }
  int Height() const override { return image_.height; }
  // Stretched by nearest source pixel and blended by its alpha, as the
  // content kind draws the pictures it decodes.
  void StretchDraw(TSurface& surface) const override { DrawBlendedStretched(image_, surface); }
  std::optional<RgbaImage> HeldPixels() const override { return Held(image_); }

 private:
  RgbaImage image_;
};

}  // namespace velmora
