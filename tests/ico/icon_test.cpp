// The icon reader: which entry is chosen, bitmap entries with their AND mask,
// PNG entries, the failure kinds, drawing at the icon's own size, and the
// sample icons against an independent decoder.
#include <gtest/gtest.h>

#include <fstream>

#include "graphics/bmp/dib.h"
#include "graphics/core/errors.h"
#include "graphics/ico/icon.h"
#include "graphics/picture.h"
#include "tests/bmp/bmp_fixtures.h"
#include "tests/support/load_check.h"
#include "tests/support/test_support.h"

namespace velmora {
namespace {

using test::Bytes;
using test::Dib;
using test::IconEntry;

constexpr const char* kInvalid = "Icon image is not valid";
constexpr Rgb kRed{255, 0, 0}, kGreen{0, 255, 0}, kBlue{0, 0, 255}, kBlack{0, 0, 0}, kWhiteRgb{255, 255, 255};

// A bitmap entry of w x h at bpp bits (1, 4, 8, 24 or 32) whose every pixel
// has the colour fill (table entry 0 below 24 bits), with an AND mask of
// all zeros; 32-bit pixels get alpha 255.
IconEntry FilledBitmapEntry(int w, int h, int bpp, Rgb fill, std::uint8_t dirSize = 0) {
  Dib d{.width = w, .height = 2 * h, .bitCount = static_cast<std::uint16_t>(bpp)};
  if (bpp <= 8) d.palette = {fill};
  d.colorsUsed = bpp <= 8 ? 1 : 0;
  Bytes data = d.Info();
  const std::size_t stride = DibRowBytes(w, bpp);
  for (int y = 0; y < h; ++y) {
    Bytes row(stride, 0);
    for (int x = 0; x < w; ++x) {
      if (bpp == 24 || bpp == 32) {
        const std::size_t at = static_cast<std::size_t>(x) * static_cast<std::size_t>(bpp / 8);
        row[at] = fill.b, row[at + 1] = fill.g, row[at + 2] = fill.r;
        if (bpp == 32) row[at + 3] = 255;
      }
    }
    data.insert(data.end(), row.begin(), row.end());
  }
  data.insert(data.end(), DibRowBytes(w, 1) * static_cast<std::size_t>(h), 0);
  const auto size = dirSize ? dirSize : static_cast<std::uint8_t>(w);
  return {data, size, size, static_cast<std::uint16_t>(bpp)};
}

IconEntry PngEntry(int w, int h, Rgb fill) {
  Bytes samples;
  for (int i = 0; i < w * h; ++i) samples.insert(samples.end(), {fill.r, fill.g, fill.b, 255});
  return {test::SimplePng(w, h, 6, samples), static_cast<std::uint8_t>(w), static_cast<std::uint8_t>(h), 32};
}

TIcon Load(const Bytes& file) {
  TIcon icon;
  icon.LoadFromBytes(file);
  return icon;
}

Rgb TopLeft(const TIcon& icon) {
  const std::uint8_t* p = icon.Pixels().Pixel(0, 0);
  return {p[0], p[1], p[2]};
}

// ---------------------------------------------------------------------------
// The entry drawn: nearest 32 x 32 by the entries' own headers, then the
// larger, then the most bits per pixel, then the first listed.

TEST(IconChoice, Table) {
  struct Case {
    const char* name;
    std::vector<IconEntry> entries;
    int width, height;
    Rgb colour;
  };
  const Case cases[] = {
      {"nearest size wins over depth",
       {FilledBitmapEntry(16, 16, 32, kRed), FilledBitmapEntry(32, 32, 4, kGreen), FilledBitmapEntry(48, 48, 32, kBlue)},
       32, 32, kGreen},
      {"most bits per pixel at the size",
       {FilledBitmapEntry(32, 32, 4, kRed), FilledBitmapEntry(32, 32, 32, kGreen), FilledBitmapEntry(32, 32, 8, kBlue)},
       32, 32, kGreen},
      {"16 and 48 are equally near: the larger", {FilledBitmapEntry(16, 16, 32, kRed), FilledBitmapEntry(48, 48, 8, kBlue)},
       48, 48, kBlue},
      {"24 and 40 are equally near: the larger", {FilledBitmapEntry(40, 40, 4, kRed), FilledBitmapEntry(24, 24, 32, kBlue)},
       40, 40, kRed},
      {"equal entries: the first", {FilledBitmapEntry(32, 32, 8, kRed), FilledBitmapEntry(32, 32, 8, kBlue)}, 32, 32,
       kRed},
      {"PNG entry counts its own depth", {FilledBitmapEntry(32, 32, 24, kRed), PngEntry(32, 32, kBlue)}, 32, 32, kBlue},
      {"a large PNG is far from 32", {PngEntry(64, 64, kRed), FilledBitmapEntry(16, 16, 1, kGreen)}, 16, 16, kGreen},
      {"non-square entries", {FilledBitmapEntry(32, 16, 8, kRed), FilledBitmapEntry(16, 48, 8, kGreen)}, 32, 16, kRed},
      {"the entry's header, not the directory, gives the size",
       {FilledBitmapEntry(16, 16, 8, kRed, 32), FilledBitmapEntry(32, 32, 8, kGreen, 16)}, 32, 32, kGreen},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TIcon icon;
    ASSERT_NO_THROW(icon = Load(test::IcoFile(c.entries)));
    EXPECT_EQ(icon.Width(), c.width);
    EXPECT_EQ(icon.Height(), c.height);
    EXPECT_EQ(icon.Pixels().width, c.width);
    EXPECT_EQ(TopLeft(icon), c.colour);
  }
}

// ---------------------------------------------------------------------------
// Failures.

TEST(IconFailures, Table) {
  const Bytes good = test::IcoFile({FilledBitmapEntry(2, 2, 8, kRed)});  // entry data at 22
  const Bytes two = test::IcoFile({FilledBitmapEntry(2, 2, 8, kRed), FilledBitmapEntry(32, 32, 8, kBlue)});
  const auto patched = [](Bytes b, std::size_t at, std::uint32_t v, int width = 4) {
    for (int i = 0; i < width; ++i) b[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (8 * i));
    return b;
  };
  const auto cut = [](const Bytes& b, std::size_t n) { return Bytes(b.begin(), b.begin() + static_cast<std::ptrdiff_t>(n)); };

  // Entries whose data the reader must refuse.
  IconEntry rle = FilledBitmapEntry(2, 2, 8, kRed);
  test::SetU32(rle.data, 16, kBiRle8);
  IconEntry noMask = FilledBitmapEntry(4, 4, 8, kRed);
  noMask.data.resize(noMask.data.size() - 16);
  IconEntry partMask = FilledBitmapEntry(4, 4, 8, kRed);
  partMask.data.resize(partMask.data.size() - 4);  // the last mask row needs 1 byte of its 4
  IconEntry shortColour = FilledBitmapEntry(4, 4, 24, kRed);
  shortColour.data.resize(40 + 30);
  IconEntry topDown = FilledBitmapEntry(2, 2, 24, kRed);
  test::SetU32(topDown.data, 8, static_cast<std::uint32_t>(-4));
  IconEntry oneRow = FilledBitmapEntry(2, 2, 24, kRed);
  test::SetU32(oneRow.data, 8, 1);  // stored height 1: half a row
  IconEntry badPng = PngEntry(2, 2, kRed);
  badPng.data[30] ^= 1;  // IHDR's CRC
  IconEntry stubPng{Bytes{137, 80, 78, 71, 13, 10, 26, 10, 0, 0}};
  IconEntry garbage{Bytes(64, 0x5A)};

  const std::string read = std::string("read error: ") + EReadError::Message;
  const std::string invalid = std::string("invalid: ") + kInvalid;
  const std::pair<const char*, std::pair<Bytes, std::string>> cases[] = {
      {"empty file", {Bytes{}, read}},
      {"5 bytes", {cut(good, 5), read}},
      {"type 2 (cursor)", {patched(good, 2, 2, 2), invalid}},
      {"type 0x100", {patched(good, 2, 0x100, 2), invalid}},
      {"no entries", {patched(cut(good, 6), 4, 0, 2), invalid}},
      {"directory cut short", {cut(good, 21), invalid}},
      {"more entries than the file holds", {patched(good, 4, 0xFFFF, 2), invalid}},
      {"entry data past the end", {patched(good, 14, static_cast<std::uint32_t>(good.size() - 22 + 1)), invalid}},
      {"entry offset past the end", {patched(good, 18, static_cast<std::uint32_t>(good.size())), invalid}},
      {"entry offset + size overflows", {patched(good, 18, 0xFFFFFFFF), invalid}},
      {"entry size 0", {patched(good, 14, 0), invalid}},
      {"entry neither bitmap nor PNG", {test::IcoFile({garbage}), invalid}},
      {"a damaged entry that is not the chosen one", {test::IcoFile({FilledBitmapEntry(32, 32, 8, kRed), garbage}), invalid}},
      {"RLE bitmap entry", {test::IcoFile({rle}), invalid}},
      {"top-down bitmap entry", {test::IcoFile({topDown}), invalid}},
      {"bitmap entry of no rows", {test::IcoFile({oneRow}), invalid}},
      {"colour image cut short", {test::IcoFile({shortColour}), invalid}},
      {"AND mask missing", {test::IcoFile({noMask}), invalid}},
      {"AND mask cut short", {test::IcoFile({partMask}), invalid}},
      {"PNG entry with a CRC error", {test::IcoFile({badPng}), invalid}},
      {"PNG entry without IHDR", {test::IcoFile({stubPng}), invalid}},
      {"PNG file named .ico", {test::SimplePng(1, 1, 2, {1, 2, 3}), invalid}},
  };
  for (const auto& [name, c] : cases) EXPECT_EQ(test::LoadOutcome(PictureKind::Icon, c.first), c.second) << name;
  EXPECT_EQ(test::LoadOutcome(PictureKind::Icon, good), "ok");
  EXPECT_EQ(test::LoadOutcome(PictureKind::Icon, two), "ok");
  EXPECT_EQ(test::LoadOutcome(PictureKind::Icon, patched(good, 2, 0, 2)), "ok") << "type 0 is read like type 1";
}

TEST(IconFailures, LoadFailureLeavesTheIconEmpty) {
  TIcon icon;
  icon.LoadFromBytes(test::IcoFile({FilledBitmapEntry(4, 4, 8, kRed)}));
  ASSERT_EQ(icon.Width(), 4);
  EXPECT_THROW(icon.LoadFromBytes(Bytes{0, 0, 2, 0, 1, 0}), EInvalidGraphic);
  EXPECT_EQ(icon.Width(), 0);
  EXPECT_EQ(icon.Height(), 0);
}

// ---------------------------------------------------------------------------
// Bitmap entries: the AND mask, inversion, alpha.

// A 2 x 2, 4-bit entry. Top row: red (mask 0), black (mask 1); bottom row:
// white (mask 1), green (mask 1).
Bytes MaskedIcon() {
  Dib d{.width = 2, .height = 4, .bitCount = 4, .colorsUsed = 4, .palette = {kRed, kBlack, kWhiteRgb, kGreen}};
  Bytes data = d.Info();
  // Colour rows bottom-up, then mask rows bottom-up (4 bytes each).
  const Bytes rows = {0x23, 0, 0, 0, 0x01, 0, 0, 0, 0b11000000, 0, 0, 0, 0b01000000, 0, 0, 0};
  data.insert(data.end(), rows.begin(), rows.end());
  return test::IcoFile({{data, 2, 2, 4}});
}

TEST(IconMask, TransparentAndInvertingPixels) {
  const TIcon icon = Load(MaskedIcon());
  const RgbaImage& p = icon.Pixels();
  ASSERT_EQ(p.width, 2);
  EXPECT_EQ(p.Pixel(0, 0)[3], 255);
  for (auto [x, y] : {std::pair{1, 0}, {0, 1}, {1, 1}}) EXPECT_EQ(p.Pixel(x, y)[3], 0) << x << "," << y;
  EXPECT_EQ(icon.InvertMask(), (std::vector<std::uint8_t>{0, 0, 1, 1}));

  // Over white: red stays, black under mask leaves white, white inverts to
  // black, green XORs to magenta; beyond the icon white stays.
  TSurface white(3, 3);
  icon.StretchDraw(white);
  EXPECT_EQ(white.Pixel(0, 0), kRed);
  EXPECT_EQ(white.Pixel(1, 0), kWhiteRgb);
  EXPECT_EQ(white.Pixel(0, 1), kBlack);
  EXPECT_EQ(white.Pixel(1, 1), (Rgb{255, 0, 255}));
  EXPECT_EQ(white.Pixel(2, 2), kWhiteRgb);

  // Over another colour the same pixels act on what is there.
  TSurface tinted(2, 2, Rgb{50, 100, 150});
  icon.StretchDraw(tinted);
  EXPECT_EQ(tinted.Pixel(1, 0), (Rgb{50, 100, 150}));
  EXPECT_EQ(tinted.Pixel(0, 1), (Rgb{205, 155, 105}));
  EXPECT_EQ(tinted.Pixel(1, 1), (Rgb{50, 155, 150}));

  // Cut at the surface's edge.
  TSurface one(1, 1);
  icon.StretchDraw(one);
  EXPECT_EQ(one.Pixel(0, 0), kRed);
}

// 32-bit entry, 2 x 1: pixel 0 black at alpha 128, pixel 1 red at alpha a1;
// mask bits m0, m1.
Bytes AlphaIcon(std::uint8_t a0, std::uint8_t a1, bool m0, bool m1) {
  Dib d{.width = 2, .height = 2, .bitCount = 32};
  Bytes data = d.Info();
  const Bytes colour = {0, 0, 0, a0, 0, 0, 255, a1};
  data.insert(data.end(), colour.begin(), colour.end());
  data.insert(data.end(), {static_cast<std::uint8_t>((m0 ? 0x80 : 0) | (m1 ? 0x40 : 0)), 0, 0, 0});
  return test::IcoFile({{data, 2, 1, 32}});
}

TEST(IconAlpha, AlphaChannelOrMask) {
  struct Case {
    const char* name;
    Bytes file;
    Rgb left, right;  // drawn over white
  };
  const Case cases[] = {
      {"alpha blends, mask ignored", AlphaIcon(128, 0, false, false), Rgb{127, 127, 127}, kWhiteRgb},
      {"alpha 255 is opaque whatever the mask", AlphaIcon(128, 255, true, true), Rgb{127, 127, 127}, kRed},
      {"all alpha 0: drawn through the mask", AlphaIcon(0, 0, true, false), kWhiteRgb, kRed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TIcon icon = Load(c.file);
    TSurface surface(4, 4);
    icon.StretchDraw(surface);
    EXPECT_EQ(surface.Pixel(0, 0), c.left);
    EXPECT_EQ(surface.Pixel(1, 0), c.right);
    EXPECT_EQ(surface.Pixel(2, 0), kWhiteRgb);
    EXPECT_EQ(surface.Pixel(0, 1), kWhiteRgb);
  }
  // Without an AND mask a 32-bit entry with alpha still reads.
  Bytes noMask = AlphaIcon(255, 255, false, false);
  noMask.resize(noMask.size() - 4);
  test::SetU32(noMask, 6 + 8, static_cast<std::uint32_t>(noMask.size() - 22));
  EXPECT_EQ(test::LoadOutcome(PictureKind::Icon, noMask), "ok");
}

// ---------------------------------------------------------------------------
// PNG entries: transparency as the PNG defines it.

TEST(IconPng, Transparency) {
  // Grey and true colour with a tRNS colour: that colour is transparent.
  const Bytes keyed = test::SimplePng(2, 1, 2, {10, 20, 30, 40, 50, 60}, {test::Chunk("tRNS", Bytes{0, 10, 0, 20, 0, 30})});
  // Palette with one partly transparent entry: its alpha, not a key.
  const Bytes palette = test::SimplePng(2, 1, 3, {0, 1},
                                        {test::Chunk("PLTE", Bytes{0, 0, 0, 255, 0, 0}), test::Chunk("tRNS", Bytes{128})});
  const Bytes grey = test::SimplePng(2, 1, 0, {0, 200});
  struct Case {
    const char* name;
    Bytes png;
    std::uint8_t alpha0, alpha1;
    Rgb drawn0, drawn1;
  };
  const Case cases[] = {
      {"key colour", keyed, 0, 255, kWhiteRgb, Rgb{40, 50, 60}},
      {"palette alpha", palette, 128, 255, Rgb{127, 127, 127}, kRed},
      {"opaque grey", grey, 255, 255, kBlack, Rgb{200, 200, 200}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TIcon icon = Load(test::IcoFile({{c.png, 2, 1, 32}}));
    ASSERT_EQ(icon.Width(), 2);
    ASSERT_EQ(icon.Height(), 1);
    EXPECT_EQ(icon.Pixels().Pixel(0, 0)[3], c.alpha0);
    EXPECT_EQ(icon.Pixels().Pixel(1, 0)[3], c.alpha1);
    TSurface surface(3, 3);
    icon.StretchDraw(surface);
    EXPECT_EQ(surface.Pixel(0, 0), c.drawn0);
    EXPECT_EQ(surface.Pixel(1, 0), c.drawn1);
  }
}

// ---------------------------------------------------------------------------
// Drawing: unscaled at the top-left corner, cut at the square's edge.

TEST(IconDraw, OwnSizeAtTopLeft) {
  const TIcon icon = Load(test::IcoFile({FilledBitmapEntry(32, 32, 24, kBlue)}));
  TSurface small(16, 16);
  icon.StretchDraw(small);
  EXPECT_EQ(small.Pixels(), TSurface(16, 16, kBlue).Pixels());

  TSurface large(48, 48);
  icon.StretchDraw(large);
  for (int y = 0; y < 48; y += 7)
    for (int x = 0; x < 48; x += 7) EXPECT_EQ(large.Pixel(x, y), x < 32 && y < 32 ? kBlue : kWhiteRgb) << x << "," << y;
  EXPECT_EQ(large.Pixel(31, 31), kBlue);
  EXPECT_EQ(large.Pixel(32, 31), kWhiteRgb);
  EXPECT_EQ(large.Pixel(31, 32), kWhiteRgb);
}

TEST(IconLoadRules, IcoNameReadsAnIcon) {
  test::TempDir dir;
  test::WriteFile(dir.File("app.ICO"), test::IcoFile({FilledBitmapEntry(16, 16, 8, kRed)}));
  test::WriteFile(dir.File("picture.ico"), test::SimplePng(1, 1, 2, {1, 2, 3}));
  const auto icon = LoadPicture(dir.File("app.ICO"));
  ASSERT_NE(dynamic_cast<TIcon*>(icon.get()), nullptr);
  EXPECT_EQ(icon->Width(), 16);
  try {
    LoadPicture(dir.File("picture.ico"));
    FAIL() << "a PNG named .ico loaded";
  } catch (const EInvalidGraphic& e) {
    EXPECT_EQ(ErrorText(e), std::string(kInvalid) + ".");
  }
}

// ---------------------------------------------------------------------------
// Sample icons against Pillow's decoding of the same entry
// (tests/ico/make_references.py).

TEST(IconSamples, MatchReference) {
  const std::pair<const char*, int> files[] = {
      {"black_and_white", 16}, {"bmp-24bpp-mask", 32}, {"bmp-32bpp-alpha", 32}, {"hopper", 16},
      {"multiple_entries_with_different_bit_depth", 32}, {"pillow", 32}, {"png-32bpp-alpha", 32},
      {"png_l8", 32}, {"python", 32}, {"smile", 32},
  };
  for (const auto& [name, size] : files) {
    SCOPED_TRACE(name);
    TIcon icon;
    ASSERT_NO_THROW(icon = Load(test::ReadFile(test::DataPath(std::string("ico/") + name + ".ico"))));
    EXPECT_EQ(icon.Width(), size);
    EXPECT_EQ(icon.Height(), size);
    const test::Decoded ref = test::DecodeWithLibpng(test::ReadFile(test::DataPath(std::string("ico/reference/") + name + ".png")));
    ASSERT_EQ(ref.channels, 4);
    ASSERT_EQ(ref.width, icon.Width());
    ASSERT_EQ(ref.height, icon.Height());
    const RgbaImage& p = icon.Pixels();
    int mismatches = 0;
    for (std::size_t i = 0; i < p.pixels.size(); i += 4) {
      // Alpha must agree; colour only where it shows.
      bool same = p.pixels[i + 3] == ref.pixels[i + 3];
      if (same && p.pixels[i + 3] != 0)
        same = std::equal(p.pixels.begin() + static_cast<std::ptrdiff_t>(i), p.pixels.begin() + static_cast<std::ptrdiff_t>(i + 3),
                          ref.pixels.begin() + static_cast<std::ptrdiff_t>(i));
      mismatches += !same;
    }
    EXPECT_EQ(mismatches, 0);
  }
}

// ---------------------------------------------------------------------------
// Damage: every truncation and directory patch of real icons loads or fails
// as the icon kind describes, and what loads draws soundly
// (test::CheckLoad).

TEST(IconDamage, TruncationsAndPatches) {
  for (const char* name : {"smile.ico", "png-32bpp-alpha.ico", "black_and_white.ico", "python.ico"}) {
    SCOPED_TRACE(name);
    const Bytes file = test::ReadFile(test::DataPath(std::string("ico/") + name));
    for (std::size_t n = 0; n < file.size(); ++n)
      ASSERT_EQ(test::CheckLoad(PictureKind::Icon, std::span(file.data(), n)).problem, "") << n << " bytes";
    // The directory and the start of the first entry's header.
    const std::size_t first = file[18] | (file[19] << 8);
    std::vector<std::size_t> positions;
    for (std::size_t at = 0; at < std::min<std::size_t>(file.size(), 6 + 16 * 3); ++at) positions.push_back(at);
    for (std::size_t at = first; at < std::min<std::size_t>(file.size(), first + 40); ++at) positions.push_back(at);
    for (std::size_t at : positions) {
      for (std::uint8_t v : {0x00, 0x01, 0x7F, 0x80, 0xFF}) {
        Bytes patched = file;
        patched[at] = v;
        ASSERT_EQ(test::CheckLoad(PictureKind::Icon, patched).problem, "") << "byte " << at << " = " << int{v};
      }
    }
  }
}

}  // namespace
}  // namespace velmora
