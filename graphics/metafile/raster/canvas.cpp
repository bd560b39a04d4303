/*
 * Writes colours into a surface held as three bytes per pixel. FillSpan asks a Paint for the
 * colour of each pixel and combines it with the surface through Rop2, while PlotPixel and
 * BlendPixel get their colour from the caller. All three leave pixels outside the clip mask
 * untouched. FillSpan relies on its caller for a row and span inside the surface; the other two
 * check the bounds themselves.
 */
#include "graphics/metafile/raster/canvas.h"

namespace velmora::raster {

namespace {

// The 8 x 8 hatch patterns, one byte per row, bit 7 the leftmost pixel:
// horizontal, vertical, forward diagonal (\), backward diagonal (/), cross,
// diagonal cross.
constexpr std::uint8_t kHatch[6][8] = {
    {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xFF}, {0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08},
    {0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x02, 0x01}, {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80},
    {0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0xFF}, {0x81, 0x42, 0x24, 0x18, 0x18, 0x24, 0x42, 0x81},
};

// The position of v - origin within a period of m, for any two ints.
int Mod(int v, int origin, int m) {
  // The subtraction is done in 64 bits because the difference of two ints can overflow an int.
  const std::int64_t r = (std::int64_t{v} - origin) % m;
  // The remainder takes the sign of the dividend, so a point left of or above the origin needs m
  // added: v = -3, origin 0, m = 8 gives -3, then 5.
  return static_cast<int>(r < 0 ? r + m : r);
}

}  // namespace

ClipMask ClipMask::All(int width, int height, std::uint8_t value) {
  ClipMask m;
  m.width = width;
  m.height = height;
  m.inside.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), value);
  return m;
}

std::uint8_t Rop2(int rop, std::uint8_t p, std::uint8_t d) {
  // rop - 1 is a truth table indexed by (pen bit << 1) | surface bit.
  const unsigned t = static_cast<unsigned>(rop - 1) & 15u;
  // The complements also set bits above the low byte; the final cast drops them. Code 13 gives t =
  // 12, the two terms that contain p, so the result is p itself.
  const unsigned np = ~static_cast<unsigned>(p), nd = ~static_cast<unsigned>(d);
  unsigned r = 0;
  if (t & 1u) r |= np & nd;
  if (t & 2u) r |= np & d;
  if (t & 4u) r |= p & nd;
  if (t & 8u) r |= p & static_cast<unsigned>(d);
  return static_cast<std::uint8_t>(r);
}

std::uint8_t Rop3(int index, std::uint8_t p, std::uint8_t s, std::uint8_t d) {
  // The index is a truth table over (pattern << 2) | (source << 1) | surface.
  const unsigned P = p, S = s, D = d;
  unsigned r = 0;
  for (unsigned bit = 0; bit < 8; ++bit) {
    if (!((static_cast<unsigned>(index) >> bit) & 1u)) continue;
    // Each set index bit adds the one combination of inputs it stands for. Index 0xCC has bits 2,
    // 3, 6 and 7 set, those with the source bit on, and so yields s.
    const unsigned mp = (bit & 4u) ? P : ~P, ms = (bit & 2u) ? S : ~S, md = (bit & 1u) ? D : ~D;
    r |= mp & ms & md;
  }
  return static_cast<std::uint8_t>(r);
}

bool Paint::ColourAt(int x, int y, Rgb& out) const {
  switch (kind) {
    case Kind::Solid:
      out = colour;
      return true;
    case Kind::Hatch: {
      const std::uint8_t row = kHatch[hatch < 0 || hatch > 5 ? 0 : hatch][Mod(y, originY, 8)];
      if ((row >> (7 - Mod(x, originX, 8))) & 1) {
        out = colour;
        return true;
      }
      if (!opaqueBackground) return false;
      out = background;
      return true;
    }
    case Kind::Pattern: {
      // An empty picture must be caught here, since Mod would divide by zero.
      if (!pattern || pattern->width <= 0 || pattern->height <= 0) return false;
      const std::uint8_t* p = pattern->Pixel(Mod(x, originX, pattern->width), Mod(y, originY, pattern->height));
      if (monochrome) {
        // The weights add up to 10, so a grey of 127 gives 1270 and takes colour, while 128 gives
        // 1280 and takes background.
        out = (p[0] * 3 + p[1] * 6 + p[2]) < 1280 ? colour : background;
      } else {
        out = {p[0], p[1], p[2]};
      }
      return true;
    }
  }
  return false;
}

void Canvas::FillSpan(int y, int x0, int x1, const Paint& paint, int rop2) {
  std::uint8_t* row = surface_.Row(y);
  const bool plain = paint.kind == Paint::Kind::Solid && rop2 == kRopCopyPen;
  // With no mask and no mixing, the span needs no test per pixel.
  if (plain && !clip_) {
    const Rgb c = paint.colour;
    for (std::uint8_t *p = row + 3 * static_cast<std::size_t>(x0), *end = row + 3 * static_cast<std::size_t>(x1); p < end; p += 3) {
      p[0] = c.r;
      p[1] = c.g;
      p[2] = c.b;
    }
    return;
  }
  for (int x = x0; x < x1; ++x) {
    if (!Visible(x, y)) continue;
    std::uint8_t* px = row + 3 * static_cast<std::size_t>(x);
    Rgb c{0, 0, 0};
    if (plain) {
      c = paint.colour;
    } else if (!paint.ColourAt(x, y, c)) {
      continue;
    }
    if (rop2 == kRopCopyPen) {
      px[0] = c.r;
      px[1] = c.g;
      px[2] = c.b;
    } else {
      px[0] = Rop2(rop2, c.r, px[0]);
      px[1] = Rop2(rop2, c.g, px[1]);
      px[2] = Rop2(rop2, c.b, px[2]);
    }
  }
}

void Canvas::PlotPixel(int x, int y, Rgb c, int rop2) {
  // The bounds come before Visible, because the mask is indexed without a range check.
  if (x < 0 || y < 0 || x >= Width() || y >= Height() || !Visible(x, y)) return;
  std::uint8_t* px = surface_.Row(y) + 3 * static_cast<std::size_t>(x);
  px[0] = Rop2(rop2, c.r, px[0]);
  px[1] = Rop2(rop2, c.g, px[1]);
  px[2] = Rop2(rop2, c.b, px[2]);
}

void Canvas::BlendPixel(int x, int y, Rgb c, int coverage) {
  if (coverage <= 0 || x < 0 || y < 0 || x >= Width() || y >= Height() || !Visible(x, y)) return;
  std::uint8_t* px = surface_.Row(y) + 3 * static_cast<std::size_t>(x);
  const int a = coverage > 255 ? 255 : coverage;
  // Adding 127 rounds to the nearest value, and coverage 255 gives exactly the new colour.
  px[0] = static_cast<std::uint8_t>((c.r * a + px[0] * (255 - a) + 127) / 255);
  px[1] = static_cast<std::uint8_t>((c.g * a + px[1] * (255 - a) + 127) / 255);
  px[2] = static_cast<std::uint8_t>((c.b * a + px[2] * (255 - a) + 127) / 255);
}

}  // namespace velmora::raster
