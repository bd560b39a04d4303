// PNG with alpha: decoded by libpng exactly as written.
#include <gtest/gtest.h>

#include <random>

#include "icons/packager/png_rgba_writer.h"
#include "graphics/png/writer.h"
#include "tests/packager/packager_support.h"

namespace velmora {
namespace {

TEST(PngWithAlpha, LibpngReadsBackEveryPixel) {
  struct Case {
    int w, h;
    bool noise;  // noise does not compress, so the IDAT data spans several chunks
  };
  const Case cases[] = {{1, 1, false}, {7, 3, true}, {64, 64, false}, {300, 200, true}};
  std::mt19937 random(3);
  for (const Case& c : cases) {
    const RgbaImage image = c.noise ? test::MakePicture(c.w, c.h, [&](int, int, std::uint8_t* p) {
      for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(random());
    })
                                    : test::LogoMaster(c.w);
    const test::Bytes png = EncodePngWithAlpha(image);
    const test::Decoded d = test::DecodeWithLibpng(png);
    EXPECT_EQ(d.colorType, 6);
    EXPECT_EQ(d.bitDepth, 8);
    EXPECT_EQ(d.pixels, image.pixels) << c.w << "x" << c.h;
    // Chunks: IHDR, IDAT..., IEND; each IDAT at most 65,535 bytes.
    ASSERT_GE(d.chunks.size(), 3u);
    EXPECT_EQ(d.chunks.front(), "IHDR");
    EXPECT_EQ(d.chunks.back(), "IEND");
    for (std::size_t i = 1; i + 1 < d.chunks.size(); ++i) EXPECT_EQ(d.chunks[i], "IDAT");
    if (c.w == 300) {
      EXPECT_GT(d.chunks.size(), 4u);
    }
  }
}

TEST(PngWithAlpha, OpaqueIconsUseTheWindowsEncoder) {
  RgbaImage image = test::LogoMaster(32);
  for (std::size_t i = 3; i < image.pixels.size(); i += 4) image.pixels[i] = 255;
  EXPECT_EQ(EncodeIconPng(image), EncodePng(ToSurface(image)));
  image.pixels[3] = 254;
  EXPECT_EQ(test::DecodeWithLibpng(EncodeIconPng(image)).colorType, 6);
}

}  // namespace
}  // namespace velmora
