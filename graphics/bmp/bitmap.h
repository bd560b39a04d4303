// TBitmap: a Windows bitmap file (.bmp), the 14-byte file header followed by
// a device-independent bitmap (graphics/bmp/dib.h).
#pragma once

#include <optional>

#include "graphics/core/graphic.h"
#include "graphics/core/rgba_image.h"

namespace velmora {

// Whether content starts as a bitmap file does ("BM").
inline bool StartsAsBitmapFile(std::span<const std::uint8_t> data) {
  return data.size() >= 2 && data[0] == 'B' && data[1] == 'M';
}

class TBitmap : public TGraphic {
 public:
  // An empty file loads as a 0 x 0 bitmap. A file shorter than the file
  // header fails with EReadError; one that does not start with "BM", or
  // whose bitmap the reader rejects, with EInvalidGraphic("Bitmap image is
  // not valid").
  void LoadFromBytes(std::span<const std::uint8_t> data) override;
  int Width() const override { return image_.width; }
  int Height() const override { return image_.height; }
  // Opaque, stretched over the whole surface by nearest source pixel; any
  // alpha of the bitmap is ignored.
  void StretchDraw(TSurface& surface) const override;
  // As drawn: OpaquePixels.
  std::optional<RgbaImage> HeldPixels() const override {
    if (Width() <= 0 || Height() <= 0) return RgbaImage{};
    return OpaquePixels();
  }

  // The decoded picture. The gaps an RLE stream leaves are transparent
  // black here; GapColour says what they show when drawn.
  const RgbaImage& Pixels() const { return image_; }
  const std::optional<Rgb>& GapColour() const { return gapColour_; }
  // The picture as it is drawn: every pixel opaque, gaps in the gap colour.
  RgbaImage OpaquePixels() const { return Opaque(image_, gapColour_); }
  // Hands the decoded picture over without copying it; the bitmap is empty
  // afterwards.
  RgbaImage TakePixels();

 private:
  RgbaImage image_;
  std::optional<Rgb> gapColour_;
};

}  // namespace velmora
