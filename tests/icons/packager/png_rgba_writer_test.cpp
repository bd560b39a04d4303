// PNG with alpha: decoded by libpng exactly as written.
#include <gtest/gtest.h>

#include <zlib.h>

#include <random>
#include <string>
#include <vector>

#include "icons/packager/png_rgba_writer.h"
#include "graphics/png/writer.h"
#include "tests/icons/packager/packager_support.h"

namespace velmora {
namespace {

// Encodes plain and noisy pictures of different sizes and has libpng decode them, so the pixels
// are checked by a reader independent of the writer.
TEST(PngWithAlpha, LibpngReadsBackEveryPixel) {
  struct Case {
    int w, h;
    bool noise;  // noise does not compress, so the IDAT data spans several chunks
  };
  // Without noise only w reaches LogoMaster; h then appears just in the failure message.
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
    // Starting at 1 and stopping while i + 1 is still below the size skips IHDR and IEND.
    for (std::size_t i = 1; i + 1 < d.chunks.size(); ++i) EXPECT_EQ(d.chunks[i], "IDAT");
    if (c.w == 300) {
      // 200 rows of 1 + 300 * 4 bytes are 240,200 bytes of noise, which need four chunks of
      // 65,535; the bound asks for at least three IDATs.
      EXPECT_GT(d.chunks.size(), 4u);
    }
  }
}

// The filter type byte of each row, from the inflated IDAT data.
std::vector<int> RowFilters(const test::Bytes& png, std::size_t rowBytes, int rows) {
  test::Bytes stream;
  // Chunks start after the 8-byte signature. Each has 12 bytes besides its data: length, type and
  // CRC.
  for (std::size_t at = 8; at + 12 <= png.size();) {
    // The length is big-endian: bytes 0, 1, 0, 0 give 65,536.
    const std::size_t length = std::size_t{png[at]} << 24 | std::size_t{png[at + 1]} << 16 |
                               std::size_t{png[at + 2]} << 8 | png[at + 3];
    // The IDAT chunks together hold one zlib stream, so their data is joined before inflating.
    if (std::string(png.begin() + static_cast<std::ptrdiff_t>(at) + 4, png.begin() + static_cast<std::ptrdiff_t>(at) + 8) == "IDAT")
      stream.insert(stream.end(), png.begin() + static_cast<std::ptrdiff_t>(at) + 8,
                    png.begin() + static_cast<std::ptrdiff_t>(at + 8 + length));
    at += length + 12;
  }
  test::Bytes raw((rowBytes + 1) * static_cast<std::size_t>(rows));
  uLongf size = static_cast<uLongf>(raw.size());
  // EXPECT, because gtest's ASSERT macros cannot be used in a function that returns a value.
  EXPECT_EQ(uncompress(raw.data(), &size, stream.data(), static_cast<uLong>(stream.size())), Z_OK);
  std::vector<int> filters;
  // Each row is preceded by its filter byte: with 48 row bytes, row 2 starts at 98.
  for (int y = 0; y < rows; ++y) filters.push_back(raw[static_cast<std::size_t>(y) * (rowBytes + 1)]);
  return filters;
}

TEST(PngWithAlpha, OpaqueIconsAreTrueColourWithEachRowsBestFilter) {
  // Row 0 is one colour (Sub leaves zeros), rows 1 and 2 are the same noise
  // (Up leaves zeros in row 2), row 3 is noise again.
  std::mt19937 random(5);
  std::vector<std::uint8_t> noise(16 * 3);
  for (std::uint8_t& v : noise) v = static_cast<std::uint8_t>(random());
  const RgbaImage image = test::MakePicture(16, 4, [&](int x, int y, std::uint8_t* p) {
    for (int c = 0; c < 3; ++c)
      p[c] = y == 0 ? 200 : y == 3 ? static_cast<std::uint8_t>(random()) : noise[static_cast<std::size_t>(x * 3 + c)];
    p[3] = 255;
  });
  const test::Bytes png = EncodeIconPng(image);
  const test::Decoded d = test::DecodeWithLibpng(png);
  EXPECT_EQ(d.colorType, 2);
  test::Bytes colours;
  for (std::size_t i = 0; i < image.pixels.size(); i += 4)
    colours.insert(colours.end(), image.pixels.begin() + static_cast<std::ptrdiff_t>(i),
                   image.pixels.begin() + static_cast<std::ptrdiff_t>(i) + 3);
  EXPECT_EQ(d.pixels, colours);
  const std::vector<int> filters = RowFilters(png, 16 * 3, 4);
  // Paeth predicts the same as Sub in the first row, so this also pins the tie to Sub. The noise
  // rows 1 and 3 are left unchecked.
  EXPECT_EQ(filters[0], 1);
  EXPECT_EQ(filters[2], 2);

  RgbaImage translucent = image;
  // Byte 3 is the first pixel's alpha: one pixel just below 255 is enough to need the alpha
  // channel.
  translucent.pixels[3] = 254;
  EXPECT_EQ(test::DecodeWithLibpng(EncodeIconPng(translucent)).colorType, 6);
}

}  // namespace
}  // namespace velmora
