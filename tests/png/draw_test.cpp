// Drawing a PNG picture onto a white surface: sampling, the combining
// formulas of each colour type, the key colour and the opaque copy.
#include <gtest/gtest.h>

#include "graphics/core/blend.h"
#include "graphics/png/image.h"
#include "tests/support/test_support.h"

namespace velmora {
namespace {

using test::Bytes;
using test::Chunk;
using test::SimplePng;

TSurface Draw(const Bytes& png, int n) {
  TPngImage image;
  image.LoadFromBytes(png);
  TSurface s(n, n);
  image.StretchDraw(s);
  return s;
}

TEST(PngDraw, CombiningValues) {
  struct Case {
    int colorType;
    Bytes pixel;
    std::vector<Bytes> beforeIdat;
    Rgb expected;
  } cases[] = {
      // True colour with alpha: black at 128 gives 127, 0 leaves white, 255 the colour.
      {6, {0, 0, 0, 128}, {}, {127, 127, 127}},
      {6, {10, 20, 30, 0}, {}, {255, 255, 255}},
      {6, {10, 20, 30, 255}, {}, {10, 20, 30}},
      {6, {200, 100, 0, 1}, {}, {255, 254, 254}},   // (254*255 + 1*c + 127) div 255
      {6, {0, 128, 255, 254}, {}, {1, 128, 255}},
      // Grey with alpha: the rounded mix for every alpha.
      {4, {0, 128}, {}, {127, 127, 127}},
      {4, {100, 0}, {}, {255, 255, 255}},
      {4, {100, 255}, {}, {100, 100, 100}},
      // Palette with tRNS (two partial entries, so blending): (a*c + (255-a)*C + 255) div 256.
      {3, {0}, {Chunk("PLTE", Bytes{0, 200, 255, 9, 9, 9}), Chunk("tRNS", Bytes{128, 100})}, {127, 227, 255}},
      {3, {1}, {Chunk("PLTE", Bytes{0, 200, 255, 9, 9, 9}), Chunk("tRNS", Bytes{128, 100})}, {158, 158, 158}},
      // An entry beyond the tRNS chunk counts as 255: (255*c + 0 + 255) div 256.
      {3, {2}, {Chunk("PLTE", Bytes{0, 0, 0, 9, 9, 9, 0, 128, 255}), Chunk("tRNS", Bytes{0, 7})}, {0, 128, 255}},
  };
  for (const auto& c : cases) {
    const TSurface s = Draw(SimplePng(1, 1, c.colorType, c.pixel, c.beforeIdat), 1);
    EXPECT_EQ(s.Pixel(0, 0), c.expected) << "colour type " << c.colorType << " value " << int(c.pixel[0]);
  }
  // The formulas against an arbitrary surface value.
  EXPECT_EQ(BlendRgba(100, 200, 128), (127 * 100 + 128 * 200 + 127) / 255);
  EXPECT_EQ(BlendGreyAlpha(100, 200, 0), 100);
  EXPECT_EQ(BlendPalette(100, 200, 0), (255 * 100 + 255) / 256);
}

TEST(PngDraw, TransparencyKindByColourTypeAndTRNS) {
  const Bytes plte = Chunk("PLTE", Bytes{1, 1, 1, 2, 2, 2, 3, 3, 3});
  struct Case {
    const char* name;
    Bytes png;
    TPngImage::Transparency mode;
  } cases[] = {
      {"rgba", SimplePng(1, 1, 6, {0, 0, 0, 0}), TPngImage::Transparency::Alpha},
      {"grey+alpha", SimplePng(1, 1, 4, {0, 0}), TPngImage::Transparency::Alpha},
      {"palette, one entry not 255", SimplePng(1, 1, 3, {0}, {plte, Chunk("tRNS", Bytes{255, 0, 255})}),
       TPngImage::Transparency::KeyColour},
      {"palette, two entries not 255", SimplePng(1, 1, 3, {0}, {plte, Chunk("tRNS", Bytes{0, 0})}),
       TPngImage::Transparency::Alpha},
      {"palette, empty tRNS", SimplePng(1, 1, 3, {0}, {plte, Chunk("tRNS", Bytes{})}), TPngImage::Transparency::Alpha},
      {"palette, no tRNS", SimplePng(1, 1, 3, {0}, {plte}), TPngImage::Transparency::Opaque},
      {"grey with tRNS", SimplePng(1, 1, 0, {0}, {Chunk("tRNS", Bytes{0, 0})}), TPngImage::Transparency::KeyColour},
      {"rgb with tRNS", SimplePng(1, 1, 2, {0, 0, 0}, {Chunk("tRNS", Bytes(6, 0))}), TPngImage::Transparency::KeyColour},
      {"rgb", SimplePng(1, 1, 2, {0, 0, 0}), TPngImage::Transparency::Opaque},
  };
  for (const auto& c : cases) {
    TPngImage image;
    image.LoadFromBytes(c.png);
    EXPECT_EQ(image.TransparencyMode(), c.mode) << c.name;
  }
}

TEST(PngDraw, KeyColourLeavesWhiteByColour) {
  // Palette: red (key, tRNS 0), green, red again (no tRNS entry): keyed by
  // colour, so both reds leave the surface white.
  const Bytes png = SimplePng(3, 1, 3, {0, 1, 2}, {Chunk("PLTE", Bytes{255, 0, 0, 0, 255, 0, 255, 0, 0}), Chunk("tRNS", Bytes{0})});
  const TSurface s = Draw(png, 3);
  EXPECT_EQ(s.Pixel(0, 0), kWhite);
  EXPECT_EQ(s.Pixel(1, 0), (Rgb{0, 255, 0}));
  EXPECT_EQ(s.Pixel(2, 0), kWhite);

  // One partial entry that is not 0: the key colour is black.
  const Bytes blackKey = SimplePng(2, 1, 3, {0, 1}, {Chunk("PLTE", Bytes{0, 0, 0, 9, 9, 9}), Chunk("tRNS", Bytes{255, 128})});
  const TSurface b = Draw(blackKey, 2);
  EXPECT_EQ(b.Pixel(0, 0), kWhite);
  EXPECT_EQ(b.Pixel(1, 0), (Rgb{9, 9, 9}));

  // True colour and grey keys.
  const TSurface rgb = Draw(SimplePng(2, 1, 2, {1, 2, 3, 4, 5, 6}, {Chunk("tRNS", Bytes{0, 1, 0, 2, 0, 3})}), 2);
  EXPECT_EQ(rgb.Pixel(0, 0), kWhite);
  EXPECT_EQ(rgb.Pixel(1, 0), (Rgb{4, 5, 6}));
  const TSurface grey = Draw(SimplePng(2, 1, 0, {0x40}, {Chunk("tRNS", Bytes{0, 4})}, 4), 2);  // 4-bit: 4 and 0
  EXPECT_EQ(grey.Pixel(0, 0), kWhite);
  EXPECT_EQ(grey.Pixel(1, 0), (Rgb{0, 0, 0}));
}

TEST(PngDraw, SamplingAndStretching) {
  // 3 x 2 true colour: every column and row distinct.
  Bytes samples;
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) samples.insert(samples.end(), {static_cast<std::uint8_t>(x * 100), static_cast<std::uint8_t>(y * 200), 7});
  const TSurface s = Draw(SimplePng(3, 2, 2, samples), 16);
  for (int x = 0; x < 16; ++x) {
    const int sx = x <= 5 ? 0 : x <= 10 ? 1 : 2;
    EXPECT_EQ(s.Pixel(x, 0).r, sx * 100) << x;
  }
  for (int y = 0; y < 16; ++y) EXPECT_EQ(s.Pixel(0, y).g, y < 8 ? 0 : 200) << y;

  // A picture at its own size is copied pixel for pixel.
  Bytes noise(64 * 64 * 3);
  for (std::size_t i = 0; i < noise.size(); ++i) noise[i] = static_cast<std::uint8_t>(i * 2654435761u >> 13);
  const TSurface copy = Draw(SimplePng(64, 64, 2, noise), 64);
  EXPECT_TRUE(std::equal(noise.begin(), noise.end(), copy.Pixels().begin()));
}

}  // namespace
}  // namespace velmora
