// Content recognition of TWICImage and the formats besides TIFF: PNG, JPEG,
// GIF, BMP and ICO content, how the picture draws, and the load rules.
#include <gtest/gtest.h>

#include <cstdlib>

#include "graphics/bmp/bitmap.h"
#include "graphics/core/errors.h"
#include "graphics/picture.h"
#include "graphics/content/image.h"
#include "tests/support/test_support.h"
#include "tests/support/load_check.h"
#include "tests/content/content_fixtures.h"
#include "tests/content/tiff_fixtures.h"

namespace velmora {
namespace {

using test::Bytes;

Bytes Rgba(const TWICImage& image, int x, int y) {
  const std::uint8_t* p = image.Pixels().Pixel(x, y);
  return Bytes(p, p + 4);
}

bool Near(const Bytes& got, const Bytes& want, int tolerance) {
  for (std::size_t i = 0; i < want.size(); ++i)
    if (std::abs(int{got[i]} - int{want[i]}) > tolerance) return false;
  return true;
}

const std::vector<GifColorType> kGifColours = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {10, 20, 30}};

TEST(WicContent, RecognisesEachFormat) {
  struct Case {
    const char* name;
    Bytes bytes;
    int width, height;
  };
  const Case cases[] = {
      {"TIFF", test::GreyTiff(3, 2, Bytes(6, 7)), 3, 2},
      {"PNG", test::SimplePng(4, 1, 0, Bytes(4, 9)), 4, 1},
      {"JPEG", test::EncodeJpeg(9, 5, 3, Bytes(9 * 5 * 3, 128)), 9, 5},
      {"GIF", test::EncodeGif(2, 3, kGifColours, {{0, 0, 2, 3, false, {}, Bytes(6, 1)}}), 2, 3},
      {"ICO", test::IconOfPngs({{5, test::SimplePng(5, 5, 0, Bytes(25, 1))}}), 5, 5},
  };
  for (const Case& c : cases) {
    TWICImage image;
    ASSERT_NO_THROW(image.LoadFromBytes(c.bytes)) << c.name;
    EXPECT_EQ(image.Width(), c.width) << c.name;
    EXPECT_EQ(image.Height(), c.height) << c.name;
  }
}

TEST(WicContent, UnrecognisedOrUndecodableContentFails) {
  const Bytes png = test::SimplePng(2, 2, 2, Bytes(12, 50));
  Bytes badCrc = png;
  badCrc[29] ^= 1;  // inside the IHDR CRC
  const Bytes jpeg = test::EncodeJpeg(16, 16, 3, Bytes(16 * 16 * 3, 200));
  const Bytes gif = test::EncodeGif(4, 4, kGifColours, {{0, 0, 4, 4, false, {}, Bytes(16, 2)}});
  Bytes cursor = test::IconOfPngs({{5, test::SimplePng(5, 5, 0, Bytes(25, 1))}});
  cursor[2] = 2;  // type 2: a cursor file
  const std::pair<const char*, Bytes> cases[] = {
      {"empty", {}},
      {"one byte", {0x49}},
      {"text", {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd'}},
      {"TIFF signature alone", {'I', 'I', 42, 0}},
      {"PNG with a CRC error", badCrc},
      {"PNG cut short", Bytes(png.begin(), png.end() - 20)},
      {"JPEG signature alone", {0xFF, 0xD8, 0xFF}},
      {"JPEG cut in its data", Bytes(jpeg.begin(), jpeg.begin() + static_cast<std::ptrdiff_t>(jpeg.size() / 2))},
      {"JPEG without its end", Bytes(jpeg.begin(), jpeg.end() - 2)},
      {"GIF signature alone", {'G', 'I', 'F', '8', '9', 'a'}},
      {"GIF cut in its frame", Bytes(gif.begin(), gif.end() - 4)},
      {"GIF without a frame", test::EncodeGif(4, 4, kGifColours, {})},
      {"GIF without any colour table", test::EncodeGif(1, 1, {}, {{0, 0, 1, 1, false, {}, Bytes(1, 0)}})},
      {"BMP signature alone", {'B', 'M'}},
      {"icon without entries", {0, 0, 1, 0, 0, 0}},
      {"icon entry past the end", {0, 0, 1, 0, 1, 0, 16, 16, 0, 0, 1, 0, 32, 0, 0, 1, 0, 0, 22, 0, 0, 0}},
      {"cursor", cursor},
      {"RIFF container", {'R', 'I', 'F', 'F', 8, 0, 0, 0, 'W', 'E', 'B', 'P', 'V', 'P', '8', ' '}},
  };
  for (const auto& [name, bytes] : cases) EXPECT_EQ(test::LoadOutcome(PictureKind::Wic, bytes), "invalid: Invalid stream format") << name;
}

TEST(WicContent, PngTransparencyBecomesAlpha) {
  // True colour with alpha: as stored.
  TWICImage rgba;
  rgba.LoadFromBytes(test::SimplePng(2, 1, 6, {1, 2, 3, 0, 200, 100, 50, 128}));
  EXPECT_EQ(Rgba(rgba, 0, 0), (Bytes{1, 2, 3, 0}));
  EXPECT_EQ(Rgba(rgba, 1, 0), (Bytes{200, 100, 50, 128}));

  // True colour with a tRNS colour: exactly that colour is transparent.
  TWICImage keyed;
  keyed.LoadFromBytes(
      test::SimplePng(3, 1, 2, {10, 20, 30, 10, 20, 31, 0, 0, 0}, {test::Chunk("tRNS", Bytes{0, 10, 0, 20, 0, 30})}));
  EXPECT_EQ(Rgba(keyed, 0, 0), (Bytes{10, 20, 30, 0}));
  EXPECT_EQ(Rgba(keyed, 1, 0), (Bytes{10, 20, 31, 255}));
  EXPECT_EQ(Rgba(keyed, 2, 0), (Bytes{0, 0, 0, 255}));

  // A tRNS grey of 256 in an 8-bit picture matches no pixel; held as 8 bits
  // it would look like black.
  TWICImage keyOutOfRange;
  keyOutOfRange.LoadFromBytes(test::SimplePng(2, 1, 0, {0, 128}, {test::Chunk("tRNS", Bytes{1, 0})}));
  EXPECT_EQ(Rgba(keyOutOfRange, 0, 0), (Bytes{0, 0, 0, 255}));
  EXPECT_EQ(Rgba(keyOutOfRange, 1, 0), (Bytes{128, 128, 128, 255}));

  // Palette with tRNS: each entry its own alpha, 255 past the chunk.
  TWICImage palette;
  palette.LoadFromBytes(test::SimplePng(3, 1, 3, {0, 1, 2},
                                        {test::Chunk("PLTE", Bytes{255, 0, 0, 0, 255, 0, 0, 0, 255}),
                                         test::Chunk("tRNS", Bytes{0, 77})}));
  EXPECT_EQ(Rgba(palette, 0, 0), (Bytes{255, 0, 0, 0}));
  EXPECT_EQ(Rgba(palette, 1, 0), (Bytes{0, 255, 0, 77}));
  EXPECT_EQ(Rgba(palette, 2, 0), (Bytes{0, 0, 255, 255}));

  // Grey without tRNS: opaque.
  TWICImage grey;
  grey.LoadFromBytes(test::SimplePng(1, 1, 0, {99}));
  EXPECT_EQ(Rgba(grey, 0, 0), (Bytes{99, 99, 99, 255}));
}

TEST(WicContent, JpegColours) {
  // Four 8 x 8 blocks: red, green, blue, white.
  const Bytes colours[4] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}};
  Bytes rgb;
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 32; ++x) rgb.insert(rgb.end(), colours[x / 8].begin(), colours[x / 8].end());
  for (const bool progressive : {false, true}) {
    TWICImage image;
    image.LoadFromBytes(test::EncodeJpeg(32, 8, 3, rgb, progressive));
    for (int block = 0; block < 4; ++block) {
      Bytes want = colours[block];
      want.push_back(255);
      EXPECT_TRUE(Near(Rgba(image, block * 8 + 4, 4), want, 6)) << "block " << block << " progressive " << progressive;
    }
  }

  TWICImage grey;
  grey.LoadFromBytes(test::EncodeJpeg(8, 8, 1, Bytes(64, 90)));
  EXPECT_TRUE(Near(Rgba(grey, 3, 3), {90, 90, 90, 255}, 2));

  // Adobe CMYK stores inverted inks: stored (255, 0, 0, 255) is no cyan,
  // full magenta and yellow, no black: red. Stored (255, 255, 255, 0) is
  // full black.
  Bytes cmyk;
  for (int i = 0; i < 64; ++i) cmyk.insert(cmyk.end(), {255, 0, 0, 255});
  for (int i = 0; i < 64; ++i) cmyk.insert(cmyk.end(), {255, 255, 255, 0});
  TWICImage inks;
  inks.LoadFromBytes(test::EncodeJpeg(8, 16, 4, cmyk));
  EXPECT_TRUE(Near(Rgba(inks, 4, 4), {255, 0, 0, 255}, 6));
  EXPECT_TRUE(Near(Rgba(inks, 4, 12), {0, 0, 0, 255}, 6));
}

TEST(WicContent, GifFirstFrame) {
  // The transparent index becomes alpha 0; the other indices take their colour.
  TWICImage image;
  image.LoadFromBytes(test::EncodeGif(3, 1, kGifColours, {{0, 0, 3, 1, false, {}, {0, 1, 3}, 1}}));
  EXPECT_EQ(Rgba(image, 0, 0), (Bytes{255, 0, 0, 255}));
  EXPECT_EQ(Rgba(image, 1, 0)[3], 0);
  EXPECT_EQ(Rgba(image, 2, 0), (Bytes{10, 20, 30, 255}));

  // Interlaced rows land where they belong: row y has index y % 4.
  Bytes rows;
  for (int y = 0; y < 11; ++y) rows.push_back(static_cast<std::uint8_t>(y % 4));
  TWICImage interlaced;
  interlaced.LoadFromBytes(test::EncodeGif(1, 11, kGifColours, {{0, 0, 1, 11, true, {}, rows}}));
  for (int y = 0; y < 11; ++y) {
    const GifColorType c = kGifColours[static_cast<std::size_t>(y % 4)];
    EXPECT_EQ(Rgba(interlaced, 0, y), (Bytes{c.Red, c.Green, c.Blue, 255})) << "row " << y;
  }

  // The first frame at its own size, with its own colour table; the later
  // frame and the logical screen around it are not used. The transparency of
  // the second frame does not reach back to the first.
  TWICImage framed;
  framed.LoadFromBytes(test::EncodeGif(
      10, 10, kGifColours,
      {{3, 4, 2, 1, false, {{1, 1, 1}, {2, 2, 2}}, {1, 0}}, {0, 0, 10, 10, false, {}, Bytes(100, 2), 0}}));
  EXPECT_EQ(framed.Width(), 2);
  EXPECT_EQ(framed.Height(), 1);
  EXPECT_EQ(Rgba(framed, 0, 0), (Bytes{2, 2, 2, 255}));
  EXPECT_EQ(Rgba(framed, 1, 0), (Bytes{1, 1, 1, 255}));

  // An index past a 4-entry table: opaque black.
  TWICImage beyond;
  beyond.LoadFromBytes(test::EncodeGif(1, 1, {{9, 9, 9}, {8, 8, 8}}, {{0, 0, 1, 1, false, {}, {3}}}));
  EXPECT_EQ(Rgba(beyond, 0, 0), (Bytes{0, 0, 0, 255}));
}

TEST(WicContent, GifSizeIsCheckedBeforeAllocation) {
  // A frame header claiming 60000 x 60000 with a few bytes of data: more
  // pixels than the limit.
  Bytes huge = test::EncodeGif(1, 1, kGifColours, {{0, 0, 1, 1, false, {}, {0}}});
  // The image descriptor follows the 13-byte screen descriptor and the
  // 4-entry global table: ',' then left, top, width, height.
  const std::size_t desc = 13 + 3 * 4;
  ASSERT_EQ(huge[desc], ',');
  test::PutLe(huge, desc + 5, 60000, 2);
  test::PutLe(huge, desc + 7, 60000, 2);
  TWICImage image;
  EXPECT_THROW(image.LoadFromBytes(huge), EPictureTooLarge);

  // Within the limit, but far more pixels than the few bytes left can
  // encode: refused as undecodable instead of allocated.
  test::PutLe(huge, desc + 5, 16000, 2);
  test::PutLe(huge, desc + 7, 16000, 2);
  EXPECT_EQ(test::LoadOutcome(PictureKind::Wic, huge), "invalid: Invalid stream format");
}

TEST(WicContent, BitmapKeepsAlphaOnlyWhereItsHeaderDeclaresIt) {
  const Bytes bgra = {0, 0, 255, 128, 255, 0, 0, 0};  // red at alpha 128, blue at alpha 0
  TBitmap probe;
  try {
    probe.LoadFromBytes(test::Bitmap32(2, 1, bgra, false));
  } catch (const Exception&) {
    GTEST_SKIP() << "the bitmap reader cannot read this bitmap";
  }
  TWICImage plain;
  plain.LoadFromBytes(test::Bitmap32(2, 1, bgra, false));
  EXPECT_EQ(Rgba(plain, 0, 0), (Bytes{255, 0, 0, 255}));
  EXPECT_EQ(Rgba(plain, 1, 0), (Bytes{0, 0, 255, 255}));

  TWICImage withAlpha;
  withAlpha.LoadFromBytes(test::Bitmap32(2, 1, bgra, true));
  EXPECT_EQ(Rgba(withAlpha, 0, 0), (Bytes{255, 0, 0, 128}));
  EXPECT_EQ(Rgba(withAlpha, 1, 0), (Bytes{0, 0, 255, 0}));
}

// RLE bitmap content is drawn as the bitmap kind draws it: opaque, the
// pixels its stream leaves unwritten in colour 0, however the surface was.
// Those pixels are held transparent, so they take no memory.
TEST(WicContent, RleBitmapDrawsItsGapsInColourZero) {
  const Rgb green{0, 200, 0}, red{255, 0, 0};
  // 3 x 2: the bottom row one red pixel, then end of bitmap.
  const Bytes file = test::BitmapRle8(3, 2, {green, red}, {1, 1, 0, 1});
  TBitmap bitmap;
  bitmap.LoadFromBytes(file);
  TWICImage image;
  image.LoadFromBytes(file);
  EXPECT_EQ(Rgba(image, 0, 1), (Bytes{255, 0, 0, 255}));
  EXPECT_EQ(Rgba(image, 0, 0), (Bytes{0, 0, 0, 0}));
  for (const Rgb under : {Rgb{255, 255, 255}, Rgb{0, 0, 200}}) {
    TSurface viaContent(6, 4, under), viaBitmap(6, 4, under);
    image.StretchDraw(viaContent);
    bitmap.StretchDraw(viaBitmap);
    EXPECT_EQ(viaContent.Pixels(), viaBitmap.Pixels());
    EXPECT_EQ(viaContent.Pixel(5, 0), green);
    EXPECT_EQ(viaContent.Pixel(0, 3), red);
  }
}

// The imaging component's first frame of an icon is its first directory
// entry, even where the icon kind itself would pick another.
TEST(WicContent, IconUsesTheFirstEntry) {
  const Bytes icon = test::IconOfPngs({{16, test::SimplePng(16, 16, 0, Bytes(256, 40))},
                                       {32, test::SimplePng(32, 32, 0, Bytes(1024, 80))}});
  TWICImage image;
  image.LoadFromBytes(icon);
  EXPECT_EQ(image.Width(), 16);
  EXPECT_EQ(Rgba(image, 0, 0), (Bytes{40, 40, 40, 255}));
}

// Drawn stretched over the whole surface by nearest pixel, blended by alpha
// over what the surface holds.
TEST(WicContent, DrawsBlendedAndStretched) {
  TWICImage image;
  image.LoadFromBytes(test::SimplePng(2, 1, 6, {255, 0, 0, 255, 0, 0, 0, 0}));
  TSurface surface(4, 2, Rgb{0, 0, 200});
  image.StretchDraw(surface);
  for (int y = 0; y < 2; ++y) {
    EXPECT_EQ(surface.Pixel(0, y), (Rgb{255, 0, 0}));
    EXPECT_EQ(surface.Pixel(1, y), (Rgb{255, 0, 0}));
    EXPECT_EQ(surface.Pixel(2, y), (Rgb{0, 0, 200}));
    EXPECT_EQ(surface.Pixel(3, y), (Rgb{0, 0, 200}));
  }
}

TEST(WicContent, FailedLoadEmptiesThePicture) {
  TWICImage image;
  image.LoadFromBytes(test::SimplePng(3, 3, 0, Bytes(9, 1)));
  ASSERT_EQ(image.Width(), 3);
  EXPECT_THROW(image.LoadFromBytes(Bytes{1, 2, 3}), EInvalidGraphic);
  EXPECT_EQ(image.Width(), 0);
  EXPECT_EQ(image.Height(), 0);
  EXPECT_TRUE(image.Pixels().pixels.empty());
}

// Only tif and tiff names accept any recognised content; the error box shows
// the failure with its closing period.
TEST(WicContent, LoadRules) {
  test::TempDir dir;
  test::WriteFile(dir.File("png.tif"), test::SimplePng(2, 2, 0, Bytes(4, 1)));
  test::WriteFile(dir.File("gif.TIFF"), test::EncodeGif(3, 1, kGifColours, {{0, 0, 3, 1, false, {}, {0, 1, 2}}}));
  test::WriteFile(dir.File("garbage.tif"), Bytes{'n', 'o', 'p', 'e'});
  test::WriteFile(dir.File("empty.tiff"), {});
  EXPECT_EQ(LoadPicture(dir.File("png.tif"))->Width(), 2);
  EXPECT_EQ(LoadPicture(dir.File("gif.TIFF"))->Width(), 3);
  for (const char* name : {"garbage.tif", "empty.tiff"}) {
    try {
      LoadPicture(dir.File(name));
      ADD_FAILURE() << name << " loaded";
    } catch (const EInvalidGraphic& e) {
      EXPECT_EQ(ErrorText(e), "Invalid stream format.") << name;
    }
  }
}

}  // namespace
}  // namespace velmora
