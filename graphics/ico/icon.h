// TIcon: a Windows icon file (.ico). The icon directory lists one or more
// entries, each a packed device-independent bitmap (colour image followed by
// a 1-bit AND mask) or a PNG file. One entry is chosen, decoded and drawn.
#pragma once

#include <cstdint>
#include <vector>

#include "graphics/core/graphic.h"
#include "graphics/core/rgba_image.h"

namespace velmora {

// The failure of an icon file the reader rejects (EInvalidGraphic).
inline constexpr const char* kIconNotValid = "Icon image is not valid";

// Whether content starts as an icon file with entries does: reserved word 0,
// type 1, a count above 0. (The reader also takes type 0.)
inline bool StartsAsIconFile(std::span<const std::uint8_t> data) {
  return data.size() >= 6 && data[0] == 0 && data[1] == 0 && data[2] == 1 && data[3] == 0 &&
         (data[4] != 0 || data[5] != 0);
}

class TIcon : public TGraphic {
 public:
  // A file shorter than the 6-byte header fails with EReadError; every other
  // fault (a type above 1, no entries, a directory or an entry reaching past
  // the end of the file, an entry that is neither a bitmap nor a PNG, a
  // damaged chosen entry) with EInvalidGraphic("Icon image is not valid").
  // A picture above the picture limits fails with EPictureTooLarge.
  //
  // The entry drawn is the one whose size is nearest 32 x 32 (sum of the
  // width and height differences; on a tie the larger entry), and among
  // those the one with the most bits per pixel, then the first listed.
  void LoadFromBytes(std::span<const std::uint8_t> data) override;
  int Width() const override { return image_.width; }
  int Height() const override { return image_.height; }
  // At its own size with its top-left corner at (0, 0), not scaled, blended
  // by its alpha over what the surface holds; pixels that invert the screen
  // (AND mask set, colour not black) XOR their colour into the surface.
  // What reaches past the surface is cut off.
  void StretchDraw(TSurface& surface) const override;
  std::optional<RgbaImage> HeldPixels() const override { return Held(image_); }

  // The chosen entry as straight-alpha RGBA. An entry without an alpha
  // channel is opaque where its AND mask is 0 and transparent where it is 1.
  const RgbaImage& Pixels() const { return image_; }
  // One byte per pixel of Pixels(), 1 where the pixel inverts what lies
  // beneath (by XOR with its colour); empty when there is no such pixel.
  const std::vector<std::uint8_t>& InvertMask() const { return invert_; }

 private:
  RgbaImage image_;
  std::vector<std::uint8_t> invert_;
};

}  // namespace velmora
