// TWICImage: placeholder until its reader lands.
#pragma once

#include "graphics/graphic.h"
#include "graphics/rgba_image.h"

namespace velmora {

class TWICImage : public TGraphic {
 public:
  void LoadFromBytes(std::span<const std::uint8_t> data) override;
  int Width() const override { return 0; }
  int Height() const override { return 0; }
  void StretchDraw(TSurface& surface) const override;

  // The decoded picture (for an icon: the entry that is drawn).
  const RgbaImage& Pixels() const { return image_; }

 private:
  RgbaImage image_;
};

}  // namespace velmora
