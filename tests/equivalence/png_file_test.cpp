// Loading a PNG straight from its file gives the picture that loading the
// whole content gives, and declines (null) wherever that would fail.
#include <gtest/gtest.h>

#include <zlib.h>

#include <filesystem>

#include "graphics/png/file.h"
#include "tests/equivalence/fixtures.h"

namespace velmora {
namespace {

using equivalence::Bytes;

bool SamePicture(const TPngImage& a, const TPngImage& b) {
  if (a.Width() != b.Width() || a.Height() != b.Height() || a.ColorType() != b.ColorType() ||
      a.TransparencyMode() != b.TransparencyMode() || a.GammaTable() != b.GammaTable())
    return false;
  for (int y = 0; y < a.Height(); ++y)
    for (int x = 0; x < a.Width(); ++x)
      if (!(a.Colour(x, y) == b.Colour(x, y)) || a.Alpha(x, y) != b.Alpha(x, y)) return false;
  return true;
}

TEST(PngFile, LoadsWhatLoadingTheContentLoadsAndDeclinesTheRest) {
  int loaded = 0, declined = 0;
  for (const auto& entry : std::filesystem::directory_iterator(test::DataPath("pngsuite"))) {
    if (entry.path().extension() != ".png") continue;
    const std::string name = entry.path().filename().string();
    TPngImage whole;
    bool wholeLoads = true;
    try {
      whole.LoadFromBytes(test::ReadFile(entry.path().string()));
    } catch (const std::exception&) {
      wholeLoads = false;
    }
    const auto streamed = TryLoadPngFile(entry.path().string());
    if (wholeLoads) {
      ASSERT_TRUE(streamed) << name;
      EXPECT_TRUE(SamePicture(*streamed, whole)) << name;
      ++loaded;
    } else {
      EXPECT_FALSE(streamed) << name;
      ++declined;
    }
  }
  EXPECT_GT(loaded, 100);
  EXPECT_GT(declined, 5);
}

TEST(PngFile, DeclinesWhatItCannotStream) {
  test::TempDir dir;
  const Bytes good = equivalence::FilteredPng(equivalence::PhotoLike(30, 20), {}, 100);
  test::WriteFile(dir.File("good.png"), good);
  Bytes trailing = good;
  trailing.insert(trailing.end(), 100, 0xEE);  // after IEND: never read
  test::WriteFile(dir.File("trailing.png"), trailing);
  // One IDAT of 9 MiB of stored blocks: more than the reading window takes.
  Bytes raw;
  for (int y = 0; y < 1536; ++y) {
    raw.push_back(0);
    raw.insert(raw.end(), 6144, static_cast<std::uint8_t>(y));
  }
  Bytes stored;
  {
    z_stream zs{};
    deflateInit(&zs, 0);
    stored.resize(deflateBound(&zs, raw.size()));
    zs.next_in = raw.data();
    zs.avail_in = static_cast<uInt>(raw.size());
    zs.next_out = stored.data();
    zs.avail_out = static_cast<uInt>(stored.size());
    deflate(&zs, Z_FINISH);
    stored.resize(zs.total_out);
    deflateEnd(&zs);
  }
  test::WriteFile(dir.File("big.png"), test::PngFile({test::Ihdr(2048, 1536, 8, 2), test::Chunk("IDAT", stored),
                                                      test::Chunk("IEND", {})}));
  EXPECT_TRUE(TryLoadPngFile(dir.File("good.png")));
  EXPECT_TRUE(TryLoadPngFile(dir.File("trailing.png")));
  EXPECT_FALSE(TryLoadPngFile(dir.File("big.png")));  // the whole-file reading loads it
  TPngImage whole;
  EXPECT_NO_THROW(whole.LoadFromBytes(test::ReadFile(dir.File("big.png"))));
  EXPECT_FALSE(TryLoadPngFile(dir.File("missing.png")));
  EXPECT_FALSE(TryLoadPngFile(dir.Path()));  // a folder
}

}  // namespace
}  // namespace velmora
