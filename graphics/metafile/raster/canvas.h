// The pixel end of the vector renderer: a surface with a clipping mask, the
// brush kinds that paint spans, and the binary raster operations that
// combine a pen or brush colour with what the surface holds.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "graphics/metafile/raster/fill.h"
#include "graphics/core/rgba_image.h"
#include "graphics/core/surface.h"

namespace velmora::raster {

// The drawable pixels of the surface: 1 inside, 0 outside.
struct ClipMask {
  int width = 0, height = 0;
  std::vector<std::uint8_t> inside;
  static ClipMask All(int width, int height, std::uint8_t value);
  std::uint8_t At(int x, int y) const { return inside[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)]; }
  std::uint8_t& At(int x, int y) { return inside[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)]; }
};

// Binary raster operation codes (1 black ... 13 copy pen ... 16 white).
inline constexpr int kRopCopyPen = 13;
// The result of a binary raster operation on a pen value p and a surface
// value d, bit by bit.
std::uint8_t Rop2(int rop, std::uint8_t p, std::uint8_t d);
// The result of a ternary raster operation (its index byte) on pattern p,
// source s and surface d, bit by bit.
std::uint8_t Rop3(int index, std::uint8_t p, std::uint8_t s, std::uint8_t d);

// What paints the pixels of a filled area.
struct Paint {
  enum class Kind { Solid, Hatch, Pattern };
  Kind kind = Kind::Solid;
  Rgb colour{0, 0, 0};  // solid colour, hatch lines
  int hatch = 0;        // hatch style 0 .. 5
  // Between hatch lines, and for the set bits of a two-colour pattern.
  Rgb background{255, 255, 255};
  bool opaqueBackground = true;
  // Tiled picture with its top-left at (originX, originY) on the surface.
  std::shared_ptr<const RgbaImage> pattern;
  int originX = 0, originY = 0;
  // A two-colour pattern: dark pixels take colour, light ones background.
  bool monochrome = false;

  // The colour at (x, y), or false where the paint leaves the pixel alone.
  bool ColourAt(int x, int y, Rgb& out) const;
};

class Canvas {
 public:
  Canvas(TSurface& surface, WorkBudget& budget) : surface_(surface), budget_(budget) {}

  int Width() const { return surface_.Width(); }
  int Height() const { return surface_.Height(); }
  WorkBudget& Budget() { return budget_; }

  // The mask that limits every drawing call; null draws everywhere.
  void SetClip(std::shared_ptr<const ClipMask> clip) { clip_ = std::move(clip); }
  bool Visible(int x, int y) const { return !clip_ || clip_->At(x, y) != 0; }

  void FillSpan(int y, int x0, int x1, const Paint& paint, int rop2);
  void PlotPixel(int x, int y, Rgb colour, int rop2);
  // Mixes colour into the pixel by coverage (0 .. 255).
  void BlendPixel(int x, int y, Rgb colour, int coverage);

  Rgb Get(int x, int y) const { return surface_.Pixel(x, y); }
  void Put(int x, int y, Rgb colour) {
    if (Visible(x, y)) surface_.SetPixel(x, y, colour);
  }

 private:
  TSurface& surface_;
  WorkBudget& budget_;
  std::shared_ptr<const ClipMask> clip_;
};

}  // namespace velmora::raster
