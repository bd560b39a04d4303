// Pictures of every kind as RGBA with alpha: the kinds' own pixels, and the
// two-draw recovery for kinds that only draw themselves.
#include <gtest/gtest.h>

#include <cstring>

#include "graphics/bmp/bitmap.h"
#include "graphics/ico/icon.h"
#include "graphics/picture.h"
#include "icons/packager/picture_pixels.h"
#include "graphics/png/image.h"
#include "graphics/content/image.h"
#include "icons/packager/icon_renderer.h"
#include "tests/icons/packager/packager_support.h"

namespace velmora {
namespace {

TPngImage LoadPng(const test::Bytes& bytes) {
  TPngImage png;
  png.LoadFromBytes(bytes);
  return png;
}

TEST(PicturePixels, TwoDrawsRecoverEveryAlphaOfATrueColourPng) {
  // One pixel per alpha value, one colour: drawn at its own size over black
  // and over white, alpha comes back exactly and the colour within the
  // rounding that the premultiplied draw over black allows.
  test::Bytes samples;
  for (int a = 0; a < 256; ++a) samples.insert(samples.end(), {200, 100, 50, static_cast<std::uint8_t>(a)});
  const TPngImage png = LoadPng(test::SimplePng(256, 1, 6, samples));
  const RgbaImage drawn = DrawWithAlpha(png, 256, 1);
  for (int a = 0; a < 256; ++a) {
    const std::uint8_t* p = drawn.Pixel(a, 0);
    ASSERT_EQ(p[3], a);
    if (a == 0) continue;
    const double slack = 255.0 / a;  // one step of the draw over black
    EXPECT_NEAR(p[0], 200, slack) << a;
    EXPECT_NEAR(p[1], 100, slack) << a;
    EXPECT_NEAR(p[2], 50, slack) << a;
  }
  const std::optional<RgbaImage> own = OwnPixels(png);
  ASSERT_TRUE(own);
  EXPECT_EQ(own->pixels, std::vector<std::uint8_t>(samples.begin(), samples.end()));
}

TEST(PicturePixels, EachPngTransparencyBecomesAlpha) {
  const auto chunk = [](const char* type, test::Bytes data) { return test::Chunk(type, data); };
  struct Case {
    const char* name;
    test::Bytes png;
    std::vector<int> alpha;  // per pixel of a 4 x 1 picture
  };
  const Case cases[] = {
      {"grey, no tRNS", test::SimplePng(4, 1, 0, {0, 80, 160, 255}), {255, 255, 255, 255}},
      {"true colour keyed on (1,2,3)",
       test::SimplePng(4, 1, 2, {1, 2, 3, 1, 2, 4, 1, 2, 3, 9, 9, 9}, {chunk("tRNS", {0, 1, 0, 2, 0, 3})}),
       {0, 255, 0, 255}},
      {"grey keyed on a value no 8-bit pixel can hold",
       test::SimplePng(4, 1, 0, {0, 1, 2, 3}, {chunk("tRNS", {1, 0})}), {255, 255, 255, 255}},
      {"palette, entry 0 transparent",
       test::SimplePng(4, 1, 3, {0, 1, 2, 0}, {chunk("PLTE", {9, 9, 9, 200, 0, 0, 0, 0, 200}), chunk("tRNS", {0})}),
       {0, 255, 255, 0}},
      {"palette, one entry half transparent",
       test::SimplePng(4, 1, 3, {0, 1, 2, 1}, {chunk("PLTE", {9, 9, 9, 200, 0, 0, 0, 0, 0}), chunk("tRNS", {255, 128})}),
       {255, 128, 255, 128}},
      {"grey with alpha", test::SimplePng(4, 1, 4, {10, 0, 20, 64, 30, 128, 40, 255}), {0, 64, 128, 255}},
  };
  for (const Case& c : cases) {
    const TPngImage png = LoadPng(c.png);
    const std::optional<RgbaImage> own = OwnPixels(png);
    ASSERT_TRUE(own) << c.name;
    ASSERT_EQ(own->width, 4) << c.name;
    for (int x = 0; x < 4; ++x) {
      EXPECT_EQ(own->Pixel(x, 0)[3], c.alpha[static_cast<std::size_t>(x)]) << c.name << " pixel " << x;
      if (c.alpha[static_cast<std::size_t>(x)] == 255) {
        const Rgb colour = png.Colour(x, 0);
        EXPECT_EQ(own->Pixel(x, 0)[0], colour.r) << c.name << " pixel " << x;
      }
    }
  }
}

TEST(PicturePixels, BitmapsAreOpaqueWhateverTheirAlphaByteSays) {
  // A 2 x 1 bitmap of 32 bits per pixel whose fourth byte is 0, as many
  // writers leave it: the window draws it opaque, and so do the packages.
  test::Bytes bmp(54 + 8, 0);
  const auto le32 = [&bmp](std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) bmp[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (8 * i));
  };
  bmp[0] = 'B', bmp[1] = 'M';
  le32(2, 62), le32(10, 54), le32(14, 40), le32(18, 2), le32(22, 1);
  bmp[26] = 1, bmp[28] = 32;
  const std::uint8_t pixels[8] = {255, 0, 0, 0, 0, 255, 0, 0};  // blue, green (BGRA)
  std::memcpy(bmp.data() + 54, pixels, 8);
  TBitmap bitmap;
  bitmap.LoadFromBytes(bmp);
  const std::optional<RgbaImage> own = OwnPixels(bitmap);
  ASSERT_TRUE(own);
  ASSERT_EQ(own->width, 2);
  EXPECT_EQ(std::vector<std::uint8_t>(own->pixels.begin(), own->pixels.end()),
            (std::vector<std::uint8_t>{0, 0, 255, 255, 0, 255, 0, 255}));
}

TEST(PicturePixels, RleBitmapsGiveTheirGapsInColourZeroAsTheyAreDrawn) {
  // 3 x 1 RLE8: one pixel of index 1, then end of bitmap; the two pixels
  // left unwritten show colour 0 (green) when the bitmap is drawn, whether
  // it is read as a bitmap or as content of a .tif.
  const test::Bytes bmp = test::BitmapRle8(3, 1, {Rgb{0, 200, 0}, Rgb{255, 0, 0}}, {1, 1, 0, 1});
  TBitmap bitmap;
  bitmap.LoadFromBytes(bmp);
  TWICImage content;
  content.LoadFromBytes(bmp);
  const std::vector<std::uint8_t> drawn = {255, 0, 0, 255, 0, 200, 0, 255, 0, 200, 0, 255};
  for (const TGraphic* picture : {static_cast<const TGraphic*>(&bitmap), static_cast<const TGraphic*>(&content)}) {
    const std::optional<RgbaImage> own = OwnPixels(*picture);
    ASSERT_TRUE(own);
    EXPECT_EQ(own->pixels, drawn);
  }
}

TEST(PicturePixels, IconsGiveTheirDrawnEntryWithAlphaAndAreScaledToFill) {
  const auto icon = LoadPicture(test::DataPath("ico/python.ico"));
  const std::optional<RgbaImage> own = OwnPixels(*icon);
  ASSERT_TRUE(own);
  ASSERT_EQ(own->width, 32) << "the entry nearest 32 x 32";
  EXPECT_EQ(own->pixels, dynamic_cast<const TIcon&>(*icon).Pixels().pixels);
  // The window draws an icon unscaled at the corner; the packages fill the
  // square with it like every other kind.
  IconRenderer renderer(*icon, ResampleFilter::Nearest);
  const RgbaImage& doubled = renderer.Picture(64);
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x)
      ASSERT_TRUE(std::equal(doubled.Pixel(x, y), doubled.Pixel(x, y) + 4, own->Pixel(x / 2, y / 2))) << x << "," << y;
}

// A kind that only draws itself, as a metafile does: a red left half, the
// right half left as the surface was.
class HalfRed : public TGraphic {
 public:
  void LoadFromBytes(std::span<const std::uint8_t>) override {}
  int Width() const override { return 100; }
  int Height() const override { return 100; }
  void StretchDraw(TSurface& surface) const override {
    ++draws;
    for (int y = 0; y < surface.Height(); ++y)
      for (int x = 0; x < surface.Width() / 2; ++x) surface.SetPixel(x, y, Rgb{255, 0, 0});
  }
  mutable int draws = 0;
};

TEST(PicturePixels, KindsThatOnlyDrawAreDrawnAtTheIconSize) {
  HalfRed picture;
  EXPECT_FALSE(OwnPixels(picture));
  IconRenderer renderer(picture, ResampleFilter::Lanczos);
  const RgbaImage& eight = renderer.Picture(8);
  for (int x = 0; x < 8; ++x) {
    EXPECT_EQ(eight.Pixel(x, 3)[3], x < 4 ? 255 : 0) << x;
    if (x < 4) {
      EXPECT_EQ(eight.Pixel(x, 3)[0], 255);
    }
  }
  renderer.Picture(8);
  EXPECT_EQ(picture.draws, 2) << "one draw over black and one over white, then kept";
}

TEST(PicturePixels, PaddingAndBackgroundPlaceThePicture) {
  // A 100 % opaque blue picture in a 20 x 20 icon with 10 % padding: a 16 x 16
  // square at offset 2 over the background, or over nothing.
  const TPngImage png = LoadPng(test::SimplePng(1, 1, 2, {0, 0, 255}));
  IconRenderer renderer(png, ResampleFilter::Nearest);
  const RgbaImage onGrey = renderer.Icon(20, 10, Rgb{128, 128, 128});
  const RgbaImage clear = renderer.Icon(20, 10, std::nullopt);
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 20; ++x) {
      const bool inside = x >= 2 && x < 18 && y >= 2 && y < 18;
      ASSERT_EQ(onGrey.Pixel(x, y)[2], inside ? 255 : 128) << x << "," << y;
      ASSERT_EQ(onGrey.Pixel(x, y)[3], 255);
      ASSERT_EQ(clear.Pixel(x, y)[3], inside ? 255 : 0) << x << "," << y;
    }
  EXPECT_EQ(PaddedEdge(16, 49.9), 1) << "a padding near 50 % still leaves one pixel";
  EXPECT_EQ(PaddedEdge(48, 12.5), 36);
}

}  // namespace
}  // namespace velmora
