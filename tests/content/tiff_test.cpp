// TIFF content: the conformance files against libtiff's own RGBA reader,
// straight and associated alpha, orientation, and damaged files.
#include <gtest/gtest.h>
#include <tiffio.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <random>

#include "graphics/core/errors.h"
#include "graphics/content/image.h"
#include "tests/support/test_support.h"
#include "tests/support/load_check.h"
#include "tests/content/tiff_fixtures.h"

namespace velmora {
namespace {

using test::Bytes;

// What a TIFF picture gives over white, by libtiff's own path: the classic
// file interface and TIFFReadRGBAImage (premultiplied, bottom row first),
// composited as AlphaBlend does with premultiplied colour.
struct Reference {
  int width = 0, height = 0;
  std::vector<Rgb> overWhite;
  std::vector<std::uint8_t> alpha;
};

Reference DecodeWithLibtiff(const std::string& path) {
  Reference ref;
  const std::optional<test::LibtiffRaster> raster = test::ReadWithLibtiff(path);
  if (!raster) return ref;
  const std::uint32_t w = raster->width, h = raster->height;
  ref.width = static_cast<int>(w), ref.height = static_cast<int>(h);
  for (std::uint32_t y = 0; y < h; ++y) {
    for (std::uint32_t x = 0; x < w; ++x) {
      const std::uint32_t v = raster->abgr[static_cast<std::size_t>(h - 1 - y) * w + x];
      const unsigned a = TIFFGetA(v), rest = (255 * (255 - a) + 127) / 255;
      auto over = [&](unsigned p) { return static_cast<std::uint8_t>(std::min(255u, p + rest)); };
      ref.overWhite.push_back({over(TIFFGetR(v)), over(TIFFGetG(v)), over(TIFFGetB(v))});
      ref.alpha.push_back(static_cast<std::uint8_t>(a));
    }
  }
  return ref;
}

std::vector<Rgb> DrawnAtOwnSize(const TWICImage& image) {
  TSurface surface(image.Width(), image.Height());
  image.StretchDraw(surface);
  std::vector<Rgb> out;
  for (int y = 0; y < surface.Height(); ++y)
    for (int x = 0; x < surface.Width(); ++x) out.push_back(surface.Pixel(x, y));
  return out;
}

struct ManifestRow {
  std::string file;
  int width = 0, height = 0;
  bool shouldDecode = false;
};

std::vector<ManifestRow> ReadManifest() {
  std::vector<ManifestRow> rows;
  for (const auto& f : test::ReadManifest("tiff/MANIFEST.csv", 14))
    rows.push_back({f[0], std::stoi(f[1]), std::stoi(f[2]), f[13] == "yes"});
  return rows;
}

TEST(WicTiff, SuiteMatchesLibtiffOverWhite) {
  const std::vector<ManifestRow> rows = ReadManifest();
  ASSERT_EQ(rows.size(), 14u);
  for (const ManifestRow& row : rows) {
    SCOPED_TRACE(row.file);
    ASSERT_TRUE(row.shouldDecode);
    const std::string path = test::DataPath("tiff/" + row.file);
    TWICImage image;
    ASSERT_NO_THROW(image.LoadFromBytes(test::ReadFile(path)));
    EXPECT_EQ(image.Width(), row.width);
    EXPECT_EQ(image.Height(), row.height);

    const Reference ref = DecodeWithLibtiff(path);
    ASSERT_EQ(ref.width, row.width);
    EXPECT_EQ(DrawnAtOwnSize(image), ref.overWhite);
    std::vector<std::uint8_t> alpha;
    for (std::size_t i = 3; i < image.Pixels().pixels.size(); i += 4) alpha.push_back(image.Pixels().pixels[i]);
    EXPECT_EQ(alpha, ref.alpha);
  }
}

// Grey files checked against their raw samples, read row by row through
// libtiff's scanline interface (no colour conversion): a 16-bit grey keeps
// the high byte of its sample, a bilevel min-is-white picture shows a 1 bit
// as black. This catches a fault that libtiff's RGBA reader and ours share.
TEST(WicTiff, GreyMatchesRawSamples) {
  struct Case {
    const char* file;
    std::uint8_t (*grey)(const std::vector<std::uint8_t>& row, int x);
  };
  const Case cases[] = {
      {"minisblack-1c-16b.tiff",
       [](const std::vector<std::uint8_t>& row, int x) {
         std::uint16_t v;  // scanlines come in the machine's byte order
         std::memcpy(&v, row.data() + 2 * x, 2);
         return static_cast<std::uint8_t>(v >> 8);
       }},
      {"miniswhite-1c-1b.tiff",
       [](const std::vector<std::uint8_t>& row, int x) {
         const bool ink = (row[static_cast<std::size_t>(x / 8)] >> (7 - x % 8)) & 1;
         return static_cast<std::uint8_t>(ink ? 0 : 255);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string path = test::DataPath(std::string("tiff/") + c.file);
    TWICImage image;
    image.LoadFromBytes(test::ReadFile(path));
    TIFF* tif = TIFFOpen(path.c_str(), "r");
    ASSERT_TRUE(tif);
    std::vector<std::uint8_t> row(static_cast<std::size_t>(TIFFScanlineSize(tif)));
    int mismatches = 0;
    std::set<std::uint8_t> levels;
    for (int y = 0; y < image.Height(); ++y) {
      ASSERT_EQ(TIFFReadScanline(tif, row.data(), static_cast<std::uint32_t>(y), 0), 1);
      for (int x = 0; x < image.Width(); ++x) {
        const std::uint8_t* p = image.Pixels().Pixel(x, y);
        const std::uint8_t g = c.grey(row, x);
        levels.insert(g);
        mismatches += p[0] != g || p[1] != g || p[2] != g || p[3] != 255;
      }
    }
    TIFFClose(tif);
    EXPECT_EQ(mismatches, 0);
    EXPECT_GE(levels.size(), 2u);  // the picture is not one flat colour
  }
}

// Straight alpha is multiplied in when drawn, associated alpha is already
// in the colour: the same stored samples give different pictures.
TEST(WicTiff, StraightAndAssociatedAlpha) {
  // Two RGBA pixels: black at alpha 128, then (64, 100, 200) at alpha 128.
  const Bytes samples = {0, 0, 0, 128, 64, 100, 200, 128};
  test::TiffLayout layout;
  layout.width = 2, layout.samplesPerPixel = 4, layout.photometric = PHOTOMETRIC_RGB;

  layout.extraSample = EXTRASAMPLE_UNASSALPHA;
  TWICImage straight;
  straight.LoadFromBytes(test::WriteTiff(layout, samples));
  EXPECT_EQ(straight.Pixels().pixels[3], 128);
  TSurface s(2, 1);
  straight.StretchDraw(s);
  EXPECT_EQ(s.Pixel(0, 0), (Rgb{127, 127, 127}));  // black at alpha 128 over white
  EXPECT_EQ(s.Pixel(1, 0), (Rgb{159, 177, 227}));  // 64*128/255 + 127 = 159, ...

  layout.extraSample = EXTRASAMPLE_ASSOCALPHA;
  TWICImage associated;
  associated.LoadFromBytes(test::WriteTiff(layout, samples));
  EXPECT_EQ(associated.Pixels().pixels, (Bytes{0, 0, 0, 128, 128, 199, 255, 128}));  // colour divided by alpha
  TSurface a(2, 1);
  associated.StretchDraw(a);
  EXPECT_EQ(a.Pixel(0, 0), (Rgb{127, 127, 127}));
  EXPECT_EQ(a.Pixel(1, 0), (Rgb{191, 227, 255}));  // 64 + 127, 100 + 127, 200 + 127 capped

  // 16-bit straight alpha: samples are cut to 8 bits, then blended.
  test::TiffLayout wide = layout;
  wide.width = 1, wide.bitsPerSample = 16, wide.extraSample = EXTRASAMPLE_UNASSALPHA;
  const Bytes white16 = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00};  // white, alpha 0 (little-endian)
  TWICImage deep;
  deep.LoadFromBytes(test::WriteTiff(wide, white16));
  EXPECT_EQ(deep.Pixels().pixels[3], 0);
}

TEST(WicTiff, OrientationAndPhotometric) {
  struct Case {
    const char* name;
    test::TiffLayout layout;
    Bytes stored;
    Bytes rgba;  // top row first, as drawn
  };
  test::TiffLayout grey;
  grey.height = 2;
  test::TiffLayout bottomUp = grey;
  bottomUp.orientation = ORIENTATION_BOTLEFT;
  test::TiffLayout white = grey;
  white.photometric = PHOTOMETRIC_MINISWHITE;
  test::TiffLayout palette = grey;
  palette.photometric = PHOTOMETRIC_PALETTE, palette.bitsPerSample = 1;
  palette.colormap = {0xFFFF, 0x0000, 0x0000, 0x0000, 0x0000, 0xFFFF};  // red, green, blue of entries 0 and 1
  const Case cases[] = {
      {"grey top-down", grey, {10, 200}, {10, 10, 10, 255, 200, 200, 200, 255}},
      {"grey bottom-up", bottomUp, {10, 200}, {200, 200, 200, 255, 10, 10, 10, 255}},
      {"min-is-white", white, {0, 255}, {255, 255, 255, 255, 0, 0, 0, 255}},
      {"palette 1-bit", palette, {0x00, 0x80}, {255, 0, 0, 255, 0, 0, 255, 255}},
  };
  for (const Case& c : cases) {
    TWICImage image;
    image.LoadFromBytes(test::WriteTiff(c.layout, c.stored));
    EXPECT_EQ(image.Pixels().pixels, c.rgba) << c.name;
  }
}

TEST(WicTiff, DamagedFilesFail) {
  const Bytes good = test::GreyTiff(2, 2, {1, 2, 3, 4});
  TWICImage image;
  ASSERT_NO_THROW(image.LoadFromBytes(good));
  ASSERT_EQ(image.Pixels().pixels[4 * 3], 4);

  auto patched = [&](std::size_t at, std::uint32_t value) {
    Bytes b = good;
    for (int i = 0; i < 4; ++i) b[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(value >> (8 * i));
    return b;
  };
  // Value field of directory entry i: 8 (header) + 2 (count) + 12 * i + 8.
  auto value = [](std::size_t i) { return 18 + 12 * i; };
  const std::pair<const char*, Bytes> cases[] = {
      {"first directory past the end", patched(4, 4096)},
      {"strip past the end", patched(value(5), 4096)},
      {"width 0", patched(value(0), 0)},
      {"bits per sample 0", patched(value(2), 0)},
      {"bits per sample 64", patched(value(2), 64)},
      {"unknown photometric", patched(value(4), 77)},
      {"unknown compression", patched(value(3), 12345)},
      {"a large picture whose strip is missing", test::GreyTiff(16000, 16000, {0})},
      {"no directory entries", Bytes{'I', 'I', 42, 0, 8, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
      {"header only", Bytes{'M', 'M', 0, 42}},
      {"truncated directory", Bytes(good.begin(), good.begin() + 40)},
      {"strip cut short", Bytes(good.begin(), good.end() - 1)},
  };
  testing::internal::CaptureStderr();
  for (const auto& [name, bytes] : cases) {
    EXPECT_EQ(test::LoadOutcome(PictureKind::Wic, bytes), "invalid: Invalid stream format") << name;
    EXPECT_EQ(image.Width(), 2);  // a failure of another object changes nothing here
  }
  // libtiff's messages never reach the standard error stream.
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

// Layouts that no real picture needs and that would make libtiff allocate
// far more than the picture: refused even though the data is all there.
TEST(WicTiff, WastefulLayoutsAreRefused) {
  test::TiffLayout tiled;
  tiled.width = tiled.height = 16;
  tiled.compression = COMPRESSION_ADOBE_DEFLATE;
  const Bytes rows(256, 60);
  struct Case {
    std::uint32_t tileSize;
    bool loads;
  };
  for (const Case c : {Case{256, true}, Case{2048, true}, Case{4096, false}}) {
    tiled.tileSize = c.tileSize;
    const std::string result = test::LoadOutcome(PictureKind::Wic, test::WriteTiff(tiled, rows));
    EXPECT_EQ(result, c.loads ? "ok" : "invalid: Invalid stream format") << "tile " << c.tileSize;
  }

  // Grey pixels of 8-bit samples, 64 and 65 samples each (512 and 520 bits):
  // only the first sample is shown.
  for (const std::uint32_t samples : {64u, 65u}) {
    Bytes grey = test::GreyTiff(2, 1, Bytes(2 * samples, 33));
    grey[18 + 12 * 6] = static_cast<std::uint8_t>(samples);  // SamplesPerPixel, entry 6
    EXPECT_EQ(test::LoadOutcome(PictureKind::Wic, grey), samples == 64 ? "ok" : "invalid: Invalid stream format") << samples << " samples";
  }
}

TEST(WicTiff, SizeLimitsBeforeAllocation) {
  // Headers that ask for more pixels than the limit, with almost no data.
  const std::pair<std::uint32_t, std::uint32_t> sizes[] = {{65535, 65535}, {1u << 20, 1u << 20}, {0xFFFFFFFF, 2}};
  for (const auto& [w, h] : sizes) {
    TWICImage image;
    EXPECT_THROW(image.LoadFromBytes(test::GreyTiff(w, h, {0})), EPictureTooLarge) << w << " x " << h;
    EXPECT_EQ(image.Width(), 0);
  }
}

// A file cut anywhere in its strip or its directory fails cleanly. (Only tag
// values that the picture does not need follow the directory of this file;
// cut there, it still holds every pixel and loads.)
TEST(WicTiff, EveryTruncationFails) {
  const Bytes whole = test::ReadFile(test::DataPath("tiff/hpredict.tiff"));
  const std::size_t directoryEnd = 1874 + 2 + 18 * 12 + 4;
  testing::internal::CaptureStderr();
  for (std::size_t n = 0; n < directoryEnd; n += 5) {
    EXPECT_EQ(test::LoadOutcome(PictureKind::Wic, Bytes(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(n))),
              "invalid: Invalid stream format")
        << n << " bytes";
  }
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

// Random damage to every suite file: each one loads (a picture with pixels)
// or fails as the content kind describes (test::CheckLoad), and nothing is
// printed. Run in the sanitizer build, this is where
// an over-read or overflow would show.
TEST(WicTiff, RandomDamageNeverCrashes) {
  std::mt19937 random(20240611);
  testing::internal::CaptureStderr();
  for (const ManifestRow& row : ReadManifest()) {
    const Bytes original = test::ReadFile(test::DataPath("tiff/" + row.file));
    for (int round = 0; round < 60; ++round) {
      Bytes bytes = original;
      const int edits = 1 + static_cast<int>(random() % 4);
      for (int e = 0; e < edits; ++e) {
        // Most edits land in the first 512 bytes, where headers and directories are.
        const std::size_t span = random() % 4 == 0 ? bytes.size() : std::min<std::size_t>(bytes.size(), 512);
        bytes[random() % span] = static_cast<std::uint8_t>(random());
      }
      const test::LoadCheck check = test::CheckLoad(PictureKind::Wic, bytes);
      EXPECT_EQ(check.problem, "");
      if (check.loaded) {
        EXPECT_GT(check.width, 0);
      }
    }
  }
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

}  // namespace
}  // namespace velmora
