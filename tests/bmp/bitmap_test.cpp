// The bitmap reader: every pixel format on small fixtures, RLE, the failure
// kinds, drawing, and the BMP Suite against an independent decoder.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <map>
#include <sstream>

#include "graphics/bmp/bitmap.h"
#include "graphics/bmp/dib.h"
#include "graphics/core/errors.h"
#include "graphics/picture.h"
#include "tests/bmp/bmp_fixtures.h"
#include "tests/support/load_check.h"
#include "tests/support/test_support.h"

namespace velmora {
namespace {

using test::Bytes;
using test::Dib;

constexpr const char* kInvalid = "Bitmap image is not valid";

// Pixels as "r,g,b,a" groups, for readable failures.
std::string Describe(const RgbaImage& image) {
  std::ostringstream out;
  out << image.width << "x" << image.height << ":";
  for (std::size_t i = 0; i < image.pixels.size(); i += 4)
    out << " " << int{image.pixels[i]} << "," << int{image.pixels[i + 1]} << "," << int{image.pixels[i + 2]} << ","
        << int{image.pixels[i + 3]};
  return out.str();
}

RgbaImage Load(const Bytes& file) {
  TBitmap bitmap;
  bitmap.LoadFromBytes(file);
  EXPECT_EQ(bitmap.Width(), bitmap.Pixels().width);
  EXPECT_EQ(bitmap.Height(), bitmap.Pixels().height);
  return bitmap.Pixels();
}

constexpr Rgb kRed{255, 0, 0}, kGreen{0, 255, 0}, kBlue{0, 0, 255}, kBlack{0, 0, 0}, kGrey{128, 128, 128};

// ---------------------------------------------------------------------------
// Pixel formats: each fixture with the pixels it must decode to (rows top to
// bottom, r,g,b,a each).

struct FormatCase {
  const char* name;
  Bytes file;
  int width, height;
  std::vector<int> rgba;
};

std::vector<FormatCase> FormatCases() {
  std::vector<FormatCase> cases;
  {
    // 1 bit, 3 x 2, bottom-up: the first stored row is the bottom one.
    Dib d{.width = 3, .height = 2, .bitCount = 1, .palette = {kRed, kBlue}};
    cases.push_back({"1bpp bottom-up", d.File({0b10100000, 0, 0, 0, 0b01000000, 0, 0, 0}), 3, 2,
                     {255, 0, 0, 255, 0, 0, 255, 255, 255, 0, 0, 255,  //
                      0, 0, 255, 255, 255, 0, 0, 255, 0, 0, 255, 255}});
  }
  {
    Dib d{.width = 4, .height = 1, .bitCount = 2, .palette = {kBlack, kRed, kGreen, kBlue}};
    cases.push_back({"2bpp", d.File({0b00011011, 0, 0, 0}), 4, 1,
                     {0, 0, 0, 255, 255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255}});
  }
  {
    // Two table entries declared; index 5 has none and comes out black.
    Dib d{.width = 3, .height = 1, .bitCount = 4, .colorsUsed = 2, .palette = {kGrey, kGreen}};
    cases.push_back({"4bpp short palette", d.File({0x15, 0x00, 0, 0}), 3, 1,
                     {0, 255, 0, 255, 0, 0, 0, 255, 128, 128, 128, 255}});
  }
  {
    // Core header: 16-bit sizes, 3-byte table entries.
    Dib d{.headerSize = 12, .width = 2, .height = 1, .bitCount = 8, .palette = {kBlue, kGreen}};
    cases.push_back({"8bpp core header", d.File({1, 0, 0, 0}), 2, 1, {0, 255, 0, 255, 0, 0, 255, 255}});
  }
  {
    // 5-5-5 by default; 5-bit values widen to the full range.
    Dib d{.width = 3, .height = 1, .bitCount = 16};
    cases.push_back({"16bpp 555", d.File({0xFF, 0x7F, 0x1F, 0x00, 0x10, 0x00, 0, 0}), 3, 1,
                     {255, 255, 255, 255, 0, 0, 255, 255, 0, 0, 132, 255}});
  }
  {
    Dib d{.width = 2, .height = 1, .bitCount = 16, .compression = kBiBitfields, .masks = {0xF800, 0x07E0, 0x001F}};
    cases.push_back({"16bpp 565 bit fields", d.File({0xE0, 0x07, 0x20, 0x00}), 2, 1,
                     {0, 255, 0, 255, 0, 4, 0, 255}});
  }
  {
    // Fields of 4, 2, 10 bits: 1 of 15 -> 17, 1 of 3 -> 85, 512 of 1023 -> 128.
    Dib d{.width = 1, .height = 1, .bitCount = 32, .compression = kBiBitfields,
          .masks = {0x0000000F, 0x00000030, 0x0000FFC0 /* 10 bits */}};
    const std::uint32_t px = 1 | (1 << 4) | (512u << 6);
    cases.push_back({"32bpp odd field widths", d.File({static_cast<std::uint8_t>(px), static_cast<std::uint8_t>(px >> 8), 0, 0}),
                     1, 1, {17, 85, 128, 255}});
  }
  {
    Dib d{.width = 2, .height = -2, .bitCount = 24};
    cases.push_back({"24bpp top-down", d.File({0, 0, 255, 0, 255, 0, 0, 0, 255, 0, 0, 0, 0, 0, 0, 0}), 2, 2,
                     {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 0, 0, 0, 255}});
  }
  {
    // Without masks the fourth byte of a 32-bit pixel is not alpha.
    Dib d{.width = 1, .height = 1, .bitCount = 32};
    cases.push_back({"32bpp fourth byte ignored", d.File({1, 2, 3, 0}), 1, 1, {3, 2, 1, 255}});
  }
  {
    Dib d{.width = 2, .height = 1, .bitCount = 32, .compression = kBiAlphaBitfields,
          .masks = {0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000}};
    cases.push_back({"32bpp alpha bit fields", d.File({1, 2, 3, 0, 4, 5, 6, 128}), 2, 1, {3, 2, 1, 0, 6, 5, 4, 128}});
  }
  {
    // Masks inside a 52-byte header; blue and red swapped.
    Dib d{.headerSize = 52, .width = 1, .height = 1, .bitCount = 32, .compression = kBiBitfields,
          .masks = {0x000000FF, 0x0000FF00, 0x00FF0000}};
    cases.push_back({"52-byte header masks", d.File({10, 20, 30, 40}), 1, 1, {10, 20, 30, 255}});
  }
  {
    // Version 5 header with an alpha mask.
    Dib d{.headerSize = 124, .width = 1, .height = 1, .bitCount = 16, .compression = kBiBitfields,
          .masks = {0x7C00, 0x03E0, 0x001F, 0x8000}};
    cases.push_back({"V5 1-bit alpha", d.File({0x1F, 0x00, 0, 0}), 1, 1, {0, 0, 255, 0}});
  }
  {
    // V4 header; the masks of a header whose compression is plain RGB do
    // not apply.
    Dib d{.headerSize = 108, .width = 1, .height = 1, .bitCount = 32, .masks = {0xFF, 0xFF00, 0xFF0000, 0xFF000000}};
    cases.push_back({"V4 RGB ignores masks", d.File({1, 2, 3, 4}), 1, 1, {3, 2, 1, 255}});
  }
  {
    // The colour table ends where the pixels start: the file holds one of
    // the four declared entries, the others read as black.
    Dib d{.width = 2, .height = 1, .bitCount = 8, .colorsUsed = 4, .palette = {kGreen}};
    cases.push_back({"table cut by pixel offset", d.File({0, 3, 0, 0}), 2, 1, {0, 255, 0, 255, 0, 0, 0, 255}});
  }
  {
    // The last row's padding may be missing; the pixels may not.
    Dib d{.width = 1, .height = 2, .bitCount = 8, .palette = {kRed, kBlue}};
    cases.push_back({"last row padding missing", d.File({1, 0, 0, 0, 0}), 1, 2, {255, 0, 0, 255, 0, 0, 255, 255}});
  }
  {
    // A picture of no columns is an empty picture, not a fault.
    Dib d{.width = 0, .height = 3, .bitCount = 24};
    cases.push_back({"zero width", d.File({}), 0, 3, {}});
  }
  return cases;
}

TEST(BitmapFormats, DecodeToExpectedPixels) {
  for (const FormatCase& c : FormatCases()) {
    SCOPED_TRACE(c.name);
    RgbaImage image;
    ASSERT_NO_THROW(image = Load(c.file));
    RgbaImage expected;
    expected.width = c.width;
    expected.height = c.height;
    expected.pixels = PixelBytes(c.rgba.size());
    std::copy(c.rgba.begin(), c.rgba.end(), expected.pixels.begin());
    EXPECT_EQ(Describe(image), Describe(expected));
  }
}

// ---------------------------------------------------------------------------
// RLE: runs, absolute runs with padding, end of line, delta, end of bitmap,
// and where the stream leaves pixels unwritten.

struct RleCase {
  const char* name;
  std::uint32_t compression;
  int width, height;
  Bytes stream;
  // One letter per pixel, rows top to bottom: a palette index 0-9 for a
  // written pixel, '.' for an unwritten one (a gap: transparent black).
  std::string expected;
};

const Rgb kRlePalette[] = {{9, 9, 9}, {255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 0}};

std::string Letters(const RgbaImage& image) {
  std::string out;
  for (int y = 0; y < image.height; ++y) {
    if (y) out += '/';
    for (int x = 0; x < image.width; ++x) {
      const std::uint8_t* p = image.Pixel(x, y);
      if (p[3] == 0) {
        out += Rgb{p[0], p[1], p[2]} == kBlack ? '.' : '?';
        continue;
      }
      char letter = '?';
      for (int i = 0; i < 5; ++i)
        if (Rgb{p[0], p[1], p[2]} == kRlePalette[i]) letter = static_cast<char>('0' + i);
      if (Rgb{p[0], p[1], p[2]} == kBlack) letter = 'k';  // an index without a table entry
      out += letter;
    }
  }
  return out;
}

TEST(BitmapRle, Streams) {
  const RleCase cases[] = {
      {"RLE8 runs and end of line", kBiRle8, 4, 2, {2, 1, 2, 2, 0, 0, 4, 3, 0, 1}, "3333/1122"},
      {"RLE8 absolute run, odd length padded", kBiRle8, 4, 2, {0, 3, 1, 2, 3, 0, 1, 4, 0, 0, 4, 2, 0, 1}, "2222/1234"},
      {"RLE8 delta skips pixels", kBiRle8, 4, 3, {1, 1, 0, 2, 2, 1, 1, 2, 0, 1}, "..../...2/1..."},
      {"RLE8 end of bitmap leaves the rest", kBiRle8, 3, 2, {3, 4, 0, 1, 3, 1}, ".../444"},
      {"RLE8 data ends without end of bitmap", kBiRle8, 3, 2, {3, 4, 0, 0, 1, 2}, "2../444"},
      {"RLE8 run past the row end is cut, not wrapped", kBiRle8, 2, 2, {5, 1, 0, 0, 1, 2, 0, 1}, "2./11"},
      {"RLE8 absolute run past the row end is cut", kBiRle8, 2, 2, {0, 4, 1, 2, 3, 4, 0, 0, 1, 3}, "3./12"},
      {"RLE8 delta above the top stops", kBiRle8, 2, 2, {0, 2, 0, 9, 2, 1}, "../.."},
      {"RLE8 delta beyond the row end", kBiRle8, 2, 2, {0, 2, 200, 0, 1, 1, 0, 0, 1, 2}, "2./.."},
      {"RLE8 absolute run cut by the end of data", kBiRle8, 4, 1, {0, 4, 1, 2}, "12.."},
      {"RLE8 index without table entry", kBiRle8, 2, 1, {2, 7, 0, 1}, "kk"},
      {"RLE4 run alternates nibbles", kBiRle4, 5, 1, {5, 0x12, 0, 1}, "12121"},
      {"RLE4 absolute run, odd count, padded", kBiRle4, 4, 2, {0, 3, 0x12, 0x30, 0, 0, 4, 0x44, 0, 1}, "4444/123."},
      {"RLE4 delta", kBiRle4, 3, 2, {0, 2, 1, 1, 1, 0x30, 0, 1}, ".3./..."},
  };
  for (const RleCase& c : cases) {
    SCOPED_TRACE(c.name);
    Dib d{.width = c.width, .height = c.height, .bitCount = static_cast<std::uint16_t>(c.compression == kBiRle8 ? 8 : 4),
          .compression = c.compression, .palette = {std::begin(kRlePalette), std::end(kRlePalette)}};
    RgbaImage image;
    ASSERT_NO_THROW(image = Load(d.File(c.stream)));
    EXPECT_EQ(Letters(image), c.expected);
  }
}

// ---------------------------------------------------------------------------
// Failures: each fixture with the outcome it must have.

Bytes Patched(Bytes file, std::size_t at, std::uint32_t value) {
  test::SetU32(file, at, value);
  return file;
}

TEST(BitmapFailures, Table) {
  const Dib rgb{.width = 2, .height = 2, .bitCount = 24};
  const Bytes good = rgb.File(Bytes(16, 0));  // info header at 14, pixels at 54
  const Dib pal{.width = 2, .height = 1, .bitCount = 8, .palette = {kRed}};
  const Dib bf{.width = 1, .height = 1, .bitCount = 16, .compression = kBiBitfields, .masks = {0xF800, 0x07E0, 0x001F}};
  const Dib rle{.width = 4, .height = 2, .bitCount = 8, .compression = kBiRle8, .palette = {kRed}};
  Bytes noMasks = Dib{.width = 1, .height = 1, .bitCount = 16, .compression = kBiBitfields}.File({});
  const std::string read = std::string("read error: ") + EReadError::Message;
  const std::string invalid = std::string("invalid: ") + kInvalid;

  const std::pair<const char*, std::pair<Bytes, std::string>> cases[] = {
      {"1 byte", {Bytes{'B'}, read}},
      {"13 bytes", {Bytes(good.begin(), good.begin() + 13), read}},
      {"13 bytes, not BM", {Bytes(13, 'x'), read}},
      {"not BM", {Patched(good, 0, 0x0000'4D42 ^ 0x2000), invalid}},
      {"BA", {[&] { Bytes b = good; b[1] = 'A'; return b; }(), invalid}},
      {"file header only", {Bytes(good.begin(), good.begin() + 14), invalid}},
      {"header cut short", {Bytes(good.begin(), good.begin() + 30), invalid}},
      {"header size 16 (OS/2 2.x short)", {Patched(good, 14, 16), invalid}},
      {"header size 64 (OS/2 2.x)", {Patched(good, 14, 64), invalid}},
      {"header size 66", {Patched(good, 14, 66), invalid}},
      {"header size 0", {Patched(good, 14, 0), invalid}},
      {"pixel offset past the end", {Patched(good, 10, 71), invalid}},
      {"pixel offset inside the file header", {Patched(good, 10, 4), invalid}},
      {"pixel offset inside the info header", {Patched(good, 10, 40), invalid}},
      {"negative width", {Patched(good, 18, static_cast<std::uint32_t>(-2)), invalid}},
      {"height -2^31", {Patched(good, 22, 0x80000000u), invalid}},
      {"planes 2", {[&] { Bytes b = good; b[26] = 2; return b; }(), invalid}},
      {"3 bits per pixel", {[&] { Bytes b = good; b[28] = 3; return b; }(), invalid}},
      {"64 bits per pixel", {[&] { Bytes b = good; b[28] = 64; return b; }(), invalid}},
      {"0 bits per pixel", {[&] { Bytes b = good; b[28] = 0; return b; }(), invalid}},
      {"JPEG compression", {Patched(good, 30, 4), invalid}},
      {"PNG compression", {Patched(good, 30, 5), invalid}},
      {"unknown compression", {Patched(good, 30, 7), invalid}},
      {"RLE8 at 24 bits", {Patched(good, 30, kBiRle8), invalid}},
      {"RLE4 at 8 bits", {Patched(rle.File({0, 1}), 30, kBiRle4), invalid}},
      {"RLE top-down", {Patched(rle.File({0, 1}), 22, static_cast<std::uint32_t>(-2)), invalid}},
      {"bit fields at 24 bits", {Patched(good, 30, kBiBitfields), invalid}},
      {"bit fields without masks", {noMasks, invalid}},
      {"mask with a gap", {Patched(bf.File({0, 0, 0, 0}), 54, 0xF0F0), invalid}},
      {"masks overlap", {Patched(bf.File({0, 0, 0, 0}), 58, 0x0FE0), invalid}},
      {"mask wider than the pixel", {Patched(bf.File({0, 0, 0, 0}), 54, 0x1F800), invalid}},
      {"pixels one byte short", {Bytes(good.begin(), good.end() - 3), invalid}},
      {"no pixels", {pal.File({}), invalid}},
      {"huge picture without its pixels", {Patched(Patched(good, 18, 3000000), 22, 2000000), invalid}},
      {"huge RLE picture", {Patched(Patched(rle.File({0, 1}), 18, 20000), 22, 20000),
                            "too large: The picture is too large to load: 20000 x 20000 pixels is more than the "
                            "limit of 268435456 pixels"}},
  };
  for (const auto& [name, c] : cases) EXPECT_EQ(test::LoadOutcome(PictureKind::Bitmap, c.first), c.second) << name;
  EXPECT_EQ(test::LoadOutcome(PictureKind::Bitmap, good), "ok");
}

TEST(BitmapFailures, LoadFailureLeavesTheBitmapEmpty) {
  TBitmap bitmap;
  bitmap.LoadFromBytes(Dib{.width = 2, .height = 3, .bitCount = 24}.File(Bytes(24, 0)));
  ASSERT_EQ(bitmap.Width(), 2);
  EXPECT_THROW(bitmap.LoadFromBytes(Bytes{'B', 'M', 0}), EReadError);
  EXPECT_EQ(bitmap.Width(), 0);
  EXPECT_EQ(bitmap.Height(), 0);
}

// DecodeDib as the metafile records use it: header and table in one span,
// pixels in another.
TEST(BitmapDib, DecodeFromSeparateSpans) {
  const Dib d{.width = 2, .height = 1, .bitCount = 8, .palette = {kRed, kBlue}};
  const Bytes info = d.Info(), bits{1, 0, 0, 0};
  const RgbaImage image = DecodeDib(info, bits);
  EXPECT_EQ(Describe(image), "2x1: 0,0,255,255 255,0,0,255");
  EXPECT_THROW(DecodeDib(Bytes(info.begin(), info.begin() + 39), bits), EInvalidGraphic);
  try {
    DecodeDib(info, Bytes{});
    FAIL() << "no pixels accepted";
  } catch (const EInvalidGraphic& e) {
    EXPECT_STREQ(e.what(), kInvalid);
  }
}

// ---------------------------------------------------------------------------
// Drawing.

TEST(BitmapDraw, OpaqueNearestPixelIgnoringAlpha) {
  // 3 x 1 with alpha 0, 128 and 255: all three colours land opaque.
  const Dib d{.width = 3, .height = 1, .bitCount = 32, .compression = kBiAlphaBitfields,
              .masks = {0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000}};
  TBitmap bitmap;
  bitmap.LoadFromBytes(d.File({0, 0, 255, 0, 0, 255, 0, 128, 255, 0, 0, 255}));
  TSurface surface(16, 2);
  bitmap.StretchDraw(surface);
  // Columns 0-5 take source 0, 6-10 source 1, 11-15 source 2.
  for (int y = 0; y < 2; ++y) {
    EXPECT_EQ(surface.Pixel(0, y), kRed);
    EXPECT_EQ(surface.Pixel(5, y), kRed);
    EXPECT_EQ(surface.Pixel(6, y), kGreen);
    EXPECT_EQ(surface.Pixel(10, y), kGreen);
    EXPECT_EQ(surface.Pixel(11, y), kBlue);
    EXPECT_EQ(surface.Pixel(15, y), kBlue);
  }
}

TEST(BitmapDraw, EmptyFileIsAnEmptyBitmapThatLeavesWhite) {
  TBitmap bitmap;
  bitmap.LoadFromBytes({});
  EXPECT_EQ(bitmap.Width(), 0);
  EXPECT_EQ(bitmap.Height(), 0);
  TSurface surface(8, 8);
  bitmap.StretchDraw(surface);
  EXPECT_EQ(surface.Pixels(), TSurface(8, 8).Pixels());
}

TEST(BitmapDraw, RleUnwrittenPixelsShowTableEntryZero) {
  const Dib d{.width = 2, .height = 1, .bitCount = 8, .compression = kBiRle8, .palette = {kGreen, kRed}};
  TBitmap bitmap;
  bitmap.LoadFromBytes(d.File({1, 1, 0, 1}));
  TSurface surface(2, 1);
  bitmap.StretchDraw(surface);
  EXPECT_EQ(surface.Pixel(0, 0), kRed);
  EXPECT_EQ(surface.Pixel(1, 0), kGreen);
}

// ---------------------------------------------------------------------------
// The load rules pick the reader by extension, never by content.

TEST(BitmapLoadRules, KindFollowsTheName) {
  test::TempDir dir;
  const Bytes bmp = Dib{.width = 1, .height = 1, .bitCount = 24}.File({0, 0, 255, 0});
  const Bytes png = test::SimplePng(1, 1, 2, {255, 0, 0});
  test::WriteFile(dir.File("bitmap.png"), bmp);
  test::WriteFile(dir.File("picture.bmp"), png);
  test::WriteFile(dir.File("real.BMP"), bmp);
  test::WriteFile(dir.File("empty.bmp"), {});
  test::WriteFile(dir.File("short.bmp"), Bytes{'B', 'M', 1, 2});

  const auto failure = [](const std::string& name) -> std::string {
    try {
      LoadPicture(name);
    } catch (const std::exception& e) {
      return ErrorText(e);
    }
    return "loaded";
  };
  EXPECT_EQ(failure(dir.File("bitmap.png")), std::string(EPNGInvalidFileHeader::Message) + ".");
  EXPECT_EQ(failure(dir.File("picture.bmp")), std::string(kInvalid) + ".");
  EXPECT_EQ(failure(dir.File("short.bmp")), std::string(EReadError::Message) + ".");

  const auto real = LoadPicture(dir.File("real.BMP"));
  ASSERT_NE(dynamic_cast<TBitmap*>(real.get()), nullptr);
  EXPECT_EQ(real->Width(), 1);
  const auto empty = LoadPicture(dir.File("empty.bmp"));
  EXPECT_EQ(empty->Width(), 0);
  EXPECT_EQ(empty->Height(), 0);
}

// ---------------------------------------------------------------------------
// BMP Suite. g/ must decode and match the independent decoder's reference
// (tests/bmp/make_references.py); q/ and b/ files have the outcome
// recorded below, and whatever decodes has the stated size.

struct SuiteFile {
  std::string file, kind;
  int width = 0, height = 0, bpp = 0;
};

std::vector<SuiteFile> SuiteFiles() {
  std::vector<SuiteFile> rows;
  for (const auto& f : test::ReadManifest("bmpsuite/MANIFEST.csv", 7))
    rows.push_back({f[0], f[1], std::stoi(f[3]), std::stoi(f[4]), std::stoi(f[6])});
  return rows;
}

// The reading chosen for each questionable and bad file.
const std::map<std::string, bool>& Decodes() {
  static const std::map<std::string, bool> table = {
      // Not read: OS/2 2.x headers, Huffman and RLE24 compression, JPEG and
      // PNG inside a bitmap, 64 bits per pixel.
      {"q/pal1huffmsb.bmp", false}, {"q/pal8os2v2-16.bmp", false}, {"q/pal8os2v2-sz.bmp", false},
      {"q/pal8os2v2.bmp", false},   {"q/rgb24jpeg.bmp", false},    {"q/rgb24png.bmp", false},
      {"q/rgb24rle24.bmp", false},  {"q/rgba64.bmp", false},
      {"q/pal1p1.bmp", true},       {"q/pal2.bmp", true},          {"q/pal2color.bmp", true},
      {"q/pal4rlecut.bmp", true},   {"q/pal4rletrns.bmp", true},   {"q/pal8offs.bmp", true},
      {"q/pal8os2-hs.bmp", true},   {"q/pal8os2-sz.bmp", true},    {"q/pal8os2sp.bmp", true},
      {"q/pal8os2v2-40sz.bmp", true}, {"q/pal8oversizepal.bmp", true}, {"q/pal8rlecut.bmp", true},
      {"q/pal8rletrns.bmp", true},  {"q/rgb16-231.bmp", true},     {"q/rgb16-3103.bmp", true},
      {"q/rgb16faketrns.bmp", true}, {"q/rgb24largepal.bmp", true}, {"q/rgb24lprof.bmp", true},
      {"q/rgb32-111110.bmp", true}, {"q/rgb32-7187.bmp", true},    {"q/rgb32-xbgr.bmp", true},
      {"q/rgb32fakealpha.bmp", true}, {"q/rgb32h52.bmp", true},    {"q/rgba16-1924.bmp", true},
      {"q/rgba16-4444.bmp", true},  {"q/rgba16-5551.bmp", true},   {"q/rgba32-1.bmp", true},
      {"q/rgba32-1010102.bmp", true}, {"q/rgba32-2.bmp", true},    {"q/rgba32-61754.bmp", true},
      {"q/rgba32-81284.bmp", true}, {"q/rgba32abf.bmp", true},     {"q/rgba32h56.bmp", true},
      // Bad files: a header value out of range is refused; a wrong size
      // field, density, palette count or RLE code is read past sanely.
      {"b/badbitcount.bmp", false}, {"b/badheadersize.bmp", false}, {"b/badplanes.bmp", false},
      {"b/badwidth.bmp", false},    {"b/reallybig.bmp", false},    {"b/rletopdown.bmp", false},
      {"b/shortfile.bmp", false},
      {"b/badbitssize.bmp", true},  {"b/baddens1.bmp", true},      {"b/baddens2.bmp", true},
      {"b/badfilesize.bmp", true},  {"b/badpalettesize.bmp", true}, {"b/badrle.bmp", true},
      {"b/badrle4.bmp", true},      {"b/badrle4bis.bmp", true},    {"b/badrle4ter.bmp", true},
      {"b/badrlebis.bmp", true},    {"b/badrleter.bmp", true},     {"b/pal8badindex.bmp", true},
      {"b/rgb16-880.bmp", true},
  };
  return table;
}

void PrintTo(const SuiteFile& s, std::ostream* out) { *out << s.file; }

class BmpSuite : public testing::TestWithParam<SuiteFile> {};

TEST_P(BmpSuite, ReadsAsRecorded) {
  const SuiteFile& s = GetParam();
  const Bytes file = test::ReadFile(test::DataPath("bmpsuite/" + s.file));
  bool shouldDecode = true;
  if (s.kind != "good") {
    const auto it = Decodes().find(s.file);
    ASSERT_NE(it, Decodes().end()) << "no recorded outcome for " << s.file;
    shouldDecode = it->second;
  }
  if (!shouldDecode) {
    EXPECT_EQ(test::LoadOutcome(PictureKind::Bitmap, file), std::string("invalid: ") + kInvalid);
    return;
  }
  // The colours are compared as the bitmap is drawn: opaque, RLE gaps in
  // colour 0.
  TBitmap bitmap;
  ASSERT_NO_THROW(bitmap.LoadFromBytes(file));
  const RgbaImage image = bitmap.OpaquePixels();
  EXPECT_EQ(image.width, s.width);
  EXPECT_EQ(image.height, s.height);

  const std::string reference = test::DataPath("bmpsuite/reference/" + s.file.substr(0, s.file.size() - 4) + ".png");
  if (!std::ifstream(reference)) {
    EXPECT_NE(s.kind, "good") << "every good file has a reference";
    return;
  }
  const test::Decoded ref = test::DecodeWithLibpng(test::ReadFile(reference));
  ASSERT_EQ(ref.channels, 4);
  ASSERT_EQ(ref.width, image.width);
  ASSERT_EQ(ref.height, image.height);
  // Fields other than 8 bits wide are scaled with rounding here and may end
  // one step apart from the reference; 8-bit data must match exactly. The
  // colours are compared, as the bitmap is drawn opaque.
  const bool otherFieldWidths = s.bpp == 16 || s.file == "q/rgb32-111110.bmp" || s.file == "q/rgba32-1010102.bmp" ||
                                s.file == "q/rgba32-81284.bmp";
  const int tolerance = otherFieldWidths ? 1 : 0;
  int worst = 0, firstBad = -1;
  for (std::size_t i = 0; i < image.pixels.size(); ++i) {
    if (i % 4 == 3) continue;
    const int diff = std::abs(int{image.pixels[i]} - int{ref.pixels[i]});
    if (diff > tolerance && firstBad < 0) firstBad = static_cast<int>(i / 4);
    worst = std::max(worst, diff);
  }
  EXPECT_LE(worst, tolerance) << "first differing pixel " << firstBad % image.width << "," << firstBad / image.width;
}

INSTANTIATE_TEST_SUITE_P(Files, BmpSuite, testing::ValuesIn(SuiteFiles()), [](const auto& info) {
  std::string name = info.param.file;
  for (char& c : name)
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  return name;
});

// ---------------------------------------------------------------------------
// Damage: every truncation and a set of header patches of real files load
// or fail as the bitmap kind describes, and what loads draws soundly
// (test::CheckLoad; the sanitizer build checks the memory side).

TEST(BitmapDamage, TruncationsAndHeaderPatches) {
  for (const char* name : {"g/pal4rle.bmp", "g/pal8rle.bmp", "g/rgb16-565.bmp", "g/pal8os2.bmp", "g/pal8v5.bmp",
                           "q/rgba32abf.bmp", "g/pal1.bmp"}) {
    SCOPED_TRACE(name);
    const Bytes file = test::ReadFile(test::DataPath(std::string("bmpsuite/") + name));
    // Every length through the headers and colour table, then every 13th.
    for (std::size_t n = 0; n < file.size(); n += n < 1100 ? 1 : 13)
      ASSERT_EQ(test::CheckLoad(PictureKind::Bitmap, std::span(file.data(), n)).problem, "") << n << " bytes";
    // File header, the fields of the info header and the masks after it.
    const std::size_t headerEnd = std::min<std::size_t>(file.size(), 14 + 56);
    for (std::size_t at = 0; at < headerEnd; ++at) {
      for (std::uint8_t v : {0x00, 0x01, 0x7F, 0x80, 0xFF}) {
        Bytes patched = file;
        patched[at] = v;
        ASSERT_EQ(test::CheckLoad(PictureKind::Bitmap, patched).problem, "") << "byte " << at << " = " << int{v};
      }
    }
  }
}

}  // namespace
}  // namespace velmora
